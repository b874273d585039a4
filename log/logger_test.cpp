/*
 * Exercises Logger end to end, each test against its own mkdtemp directory passed to the
 * constructor: the exact line layout and 0600 mode, filtering below the minimum level, size
 * rotation with numbered backups, silence without the directory, no writing through a link at the
 * log path, and the formatString and name helpers.
 */
#include "logger.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
// mkdtemp replaces the six X's with a unique suffix and creates the directory; the destructor
// removes it with every log left in it.
struct TempDir {
  fs::path path;
  TempDir() {
    char name[] = "/tmp/zubo-log-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(Logger, WritesTheExactLineLayout) {
  TempDir dir;
  Logger logger(PrintDriver, DEBUG, 5, 5, true, dir.path.string() + "/");
  logger.log(INFO, "hello 42", "main.cpp", 17, "RunJob");
  const std::string text = Read(dir.path / "PrintDriver.log");
  // regex_match must cover the whole text, so the file holds exactly one line: a bracketed
  // timestamp with milliseconds, then level, module, file:line and function, then the message and
  // a single newline.
  const std::regex line(
      R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[INFO\] \[PrintDriver\] \[main\.cpp:17 RunJob\] hello 42\n$)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  struct stat st;
  ASSERT_EQ(stat((dir.path / "PrintDriver.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Logger, DropsLinesBelowTheMinimumLevel) {
  TempDir dir;
  // No trailing slash here, unlike the first test; both forms must lead to Monitor.log inside the
  // directory.
  Logger logger(Monitor, WARN, 5, 5, true, dir.path.string());
  logger.log(INFO, "dropped", "f", 1, "g");
  logger.log(ERROR, "kept", "f", 2, "g");
  const std::string text = Read(dir.path / "Monitor.log");
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  EXPECT_NE(text.find("[ERROR] [Monitor] [f:2 g] kept"), std::string::npos);
}

TEST(Logger, RotatesJustPastTheLimitAndDropsTheOldest) {
  TempDir dir;
  const std::string base = (dir.path / "PrintDriver.log").string();
  // Five old backups hold 1 to 5, so the shift of each by one place can be read back after
  // rotation.
  for (int n = 1; n <= 5; ++n) std::ofstream(base + "." + std::to_string(n) + ".log") << n;
  Logger logger(PrintDriver, DEBUG, 5, 5, true, dir.path.string());
  const std::string chunk(1000, 'x');
  // Write until just past 5 MiB; each line is about 1070 bytes.
  uintmax_t size = 0;
  int lines = 0;
  while (true) {
    logger.log(DEBUG, chunk, "f", 1, "g");
    ++lines;
    if (!fs::exists(base)) break;
    const uintmax_t now = fs::file_size(base);
    if (now < size) break;  // rotated: a fresh, empty file
    size = now;
    ASSERT_LE(size, 5242880u);  // never rotated while at or below the limit
  }
  // 5242880 is 5 MiB; the backup is past it by under 2000 bytes, so rotation comes on the first
  // line that crosses the limit.
  EXPECT_GT(fs::file_size(base + ".1.log"), 5242880u);
  EXPECT_LT(fs::file_size(base + ".1.log"), 5242880u + 2000u);
  EXPECT_EQ(Read(base + ".2.log"), "1");
  EXPECT_EQ(Read(base + ".5.log"), "4");  // the old 5 was dropped
  EXPECT_EQ(fs::file_size(base), 0u);
  logger.log(DEBUG, "after", "f", 1, "g");
  EXPECT_NE(Read(base).find("after"), std::string::npos);
}

TEST(Logger, WritesNothingWithoutTheDirectory) {
  TempDir dir;
  const fs::path missing = dir.path / "absent";
  Logger logger(PrintDriver, DEBUG, 5, 5, true, missing.string());
  logger.log(ERROR, "lost", "f", 1, "g");
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(logger.checkLog_Enable());
}

// The log path is a symbolic link to another file, whose contents must survive a logged line.
TEST(Logger, DoesNotFollowALinkAtTheLogPath) {
  TempDir dir;
  const fs::path target = dir.path / "victim";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, dir.path / "PrintDriver.log");
  Logger logger(PrintDriver, DEBUG, 5, 5, true, dir.path.string());
  logger.log(ERROR, "line", "f", 1, "g");
  EXPECT_EQ(Read(target), "keep");
}

TEST(FormatString, FormatsAnyLengthAndToleratesNull) {
  EXPECT_EQ(formatString("%s-%d", "a", 7), "a-7");
  EXPECT_EQ(formatString(nullptr), "");
  const std::string big(10000, 'q');
  // A 10000-character argument comes out in full, with nothing cut.
  EXPECT_EQ(formatString("%s!", big.c_str()).size(), 10001u);
}

TEST(LevelAndModuleNames, FollowTheTables) {
  EXPECT_STREQ(Logger::levelToString(WARN), "WARN");
  EXPECT_STREQ(Logger::levelToString(static_cast<LogLevel>(9)), "UNKNOWN");
  EXPECT_STREQ(Logger::ModuleNameToString(ScanService), "ScanService");
  EXPECT_STREQ(Logger::ModuleNameToString(static_cast<ModuleName>(-1)), "UNKNOWN");
  // 23 characters is YYYY-MM-DD HH:MM:SS.mmm.
  EXPECT_EQ(Logger::getCurrentTime().size(), 23u);
}
