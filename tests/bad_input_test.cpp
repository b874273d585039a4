// Bad input and faults: every case ends with a defined exit code and a clear message, within
// bounded time and memory, and leaves no temporary or spool file behind.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filter_runner.h"
#include "stream_reader.h"

namespace fs = std::filesystem;
using FilterRun = e2e::Run;
using e2e::Job;
using e2e::RunFilter;

namespace {
// The test data directory comes from a build-time macro.
const std::string kData = ZUBO_TEST_DATA_DIR;

class BadInput : public ::testing::Test {
 protected:
  // tmp is the filter's TMPDIR and must be empty after every run. work holds the inputs made by
  // the tests. config stands in for ZUBO_CONFIG_DIR.
  e2e::TempDir tmp, work, config;

  Job MakeJob(const std::string& file, const std::string& options = "") {
    Job job;
    // The arguments are job id, user, title, copies and options, with an optional file at the end.
    // With no file, the filter reads standard input.
    job.args = {"7", "alice", "Report", "1", options};
    if (!file.empty()) job.args.push_back(file);
    job.env = {{"PPD", kData + "/zubo-test.ppd"}, {"TMPDIR", tmp.path},
               {"ZUBO_CONFIG_DIR", config.path}};
    job.timeoutSeconds = 120;
    return job;
  }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = work.path + "/" + name;
    // The file is opened in binary mode, so bytes such as 0x9C are written exactly as given.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // The filter ended by itself, with one of its codes, and left nothing in its TMPDIR.
  void ExpectCleanEnd(const FilterRun& run, const std::string& what) {
    EXPECT_FALSE(run.timedOut) << what;
    // A negative exit code means the filter died of a signal, and the signal number is its
    // negation.
    EXPECT_GE(run.exitCode, 0) << what << ": died of signal " << -run.exitCode;
    // Codes above 10 are treated as undefined exits.
    EXPECT_LE(run.exitCode, 10) << what;
    EXPECT_TRUE(tmp.Entries().empty()) << what;
    // Only failures must print a line containing "ERROR:".
    if (run.exitCode != 0) {
      EXPECT_NE(run.err.find("ERROR:"), std::string::npos) << what;
    }
  }
  bool Decodes(const FilterRun& run) {
    zbgdi::Stream stream;
    std::string error;
    // Returns true only when the whole output parses as a stream.
    return zbgdi::read_stream(std::vector<uint8_t>(run.out.begin(), run.out.end()), stream, error);
  }
};
}  // namespace

TEST_F(BadInput, DamagedDocuments) {
  const std::string good = e2e::ReadFile(kData + "/sample.pdf");
  std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated-half", good.substr(0, good.size() / 2)},
      {"truncated-header", good.substr(0, 20)},
      {"text", "Dear printer,\nplease print this.\n"},
      {"binary-noise", std::string(5000, '\x9c')},
  };
  // Each case XORs 40 bytes starting at the given offset. If the file is shorter than the offset,
  // the std::min bound leaves it unchanged.
  for (size_t at : {100u, 400u, 800u, 1200u}) {
    std::string flipped = good;
    for (size_t i = at; i < std::min(flipped.size(), at + 40); ++i) flipped[i] ^= 0x5A;
    cases.push_back({"flipped-" + std::to_string(at), flipped});
  }
  for (const auto& [name, content] : cases) {
    Job job = MakeJob("");
    job.stdinPath = Write(name + ".pdf", content);
    const FilterRun run = RunFilter(job);
    ExpectCleanEnd(run, name);
    // A run that succeeds must produce a readable stream, and codes 4 to 6 must produce no output.
    // Any other code only has to end cleanly.
    if (run.exitCode == 0) {
      EXPECT_TRUE(Decodes(run)) << name;
    } else if (run.exitCode >= 4 && run.exitCode <= 6) {
      EXPECT_TRUE(run.out.empty()) << name;
    }
  }
}

TEST_F(BadInput, EncryptedDocumentIsRefused) {
  const std::string locked = work.path + "/locked.pdf";
  // The copy has a user password, which the filter is never given.
  ASSERT_EQ(system(("mutool clean -E aes-128 -U secret -O owner '" + kData + "/sample.pdf' '" +
                    locked + "'").c_str()), 0);
  const FilterRun run = RunFilter(MakeJob(locked));
  // A refused document ends with code 4 and a message that mentions the password.
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_NE(run.err.find("password"), std::string::npos);
  EXPECT_TRUE(run.out.empty());
}

TEST_F(BadInput, ImageInsteadOfPdfIsPrinted) {
  const std::string png = work.path + "/page.png";
  // A small PNG made from page 1 is passed where a PDF would go.
  ASSERT_EQ(system(("mutool draw -q -r 20 -o '" + png + "' '" + kData + "/sample.pdf' 1 2>/dev/null").c_str()), 0);
  const FilterRun run = RunFilter(MakeJob(png));
  ExpectCleanEnd(run, "png");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Decodes(run));
}

TEST_F(BadInput, PosterSizedPageStaysInBoundedMemory) {
  const std::string pdf = work.path + "/poster.pdf";
  // The page is 14400 points square, printed onto A4. The 400-point black square sits around its
  // centre at 7200.
  e2e::MakePdf(pdf, {"%%MediaBox 0 0 14400 14400\n0 g 7000 7000 400 400 re f\n"});
  const FilterRun run = RunFilter(MakeJob(pdf, "PageSize=A4"));
  ExpectCleanEnd(run, "poster");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Peak memory must stay below 1 GiB, since 1024 × 1024 KiB is 1 GiB.
  EXPECT_LT(run.maxRssKb, 1024 * 1024) << "peak memory in KiB";
  zbgdi::Stream stream;
  std::string error;
  ASSERT_TRUE(zbgdi::read_stream(std::vector<uint8_t>(run.out.begin(), run.out.end()), stream, error));
  // The middle of the poster, where the black square is, lands in the middle of the paper.
  EXPECT_TRUE(stream.pages.at(0).Black(2384, 3412));
  // A corner of the paper must stay white.
  EXPECT_FALSE(stream.pages.at(0).Black(100, 100));
}

TEST_F(BadInput, ThousandsOfPagesStopOnSigterm) {
  const std::string pdf = work.path + "/thousands.pdf";
  e2e::MakePdf(pdf, std::vector<std::string>(2000, "%%MediaBox 0 0 595 842\n0 g 100 100 10 10 re f\n"));
  Job job = MakeJob("");
  job.stdinPath = pdf;
  bool sent = false;
  job.onErrLine = [&](int pid, const std::string& line) {
    // SIGTERM is sent the first time a stderr line starts with "PAGE: 2 ". The sent flag makes
    // sure it is sent only once.
    if (!sent && line.rfind("PAGE: 2 ", 0) == 0) {
      sent = true;
      kill(pid, SIGTERM);
    }
  };
  const FilterRun run = RunFilter(job);
  // Exit code 8 is the code for a cancelled job.
  EXPECT_EQ(run.exitCode, 8);
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST_F(BadInput, MissingOrGarbagePpd) {
  Job job = MakeJob(kData + "/sample.pdf");
  // A missing PPD, a garbage PPD and an unset PPD must all end with code 1 and no output.
  job.env["PPD"] = work.path + "/absent.ppd";
  FilterRun run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ERROR:"), std::string::npos);
  EXPECT_TRUE(run.out.empty());
  // 3000 control bytes come before anything that looks like a PPD header.
  job.env["PPD"] = Write("garbage.ppd", std::string(3000, '\x01') + "*PPD-Adobe: nonsense\n");
  run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.empty());
  job.env.erase("PPD");
  EXPECT_EQ(RunFilter(job).exitCode, 1);
}

TEST_F(BadInput, HugeOptionsTitlesAndUserNames) {
  std::string options;
  while (options.size() < 100000) options += "opt" + std::to_string(options.size()) + "=\"v a l\" ";
  options += "sides=two-sided-short-edge";
  std::string title(10000, 'T'), user(10000, 'u');
  // Every 97th title character becomes a control byte, and every 89th user character becomes a
  // quote or a newline.
  for (size_t i = 0; i < title.size(); i += 97) title[i] = static_cast<char>(i % 32);
  for (size_t i = 0; i < user.size(); i += 89) user[i] = i % 2 ? '"' : '\n';
  Job job = MakeJob(kData + "/sample.pdf", options);
  job.args[1] = user;
  job.args[2] = title;
  const FilterRun run = RunFilter(job);
  ExpectCleanEnd(run, "huge texts");
  ASSERT_EQ(run.exitCode, 0);
  zbgdi::Stream stream;
  std::string error;
  ASSERT_TRUE(zbgdi::read_stream(std::vector<uint8_t>(run.out.begin(), run.out.end()), stream, error))
      << error;
  // 25 lines is the count for a plain job, so no stripped byte may split a line into extra ones.
  EXPECT_EQ(stream.pjlHeader.size(), 25u);  // no line more than a plain job's
  // Three pages in duplex give four sides, the last one blank.
  EXPECT_EQ(stream.pages.size(), 4u);       // short-edge duplex from the long options
}

TEST_F(BadInput, UnwritableTemporaryDirectory) {
  Job job = MakeJob("");
  job.stdinPath = kData + "/sample.pdf";
  // A TMPDIR that does not exist must stop the job before anything is written.
  job.env["TMPDIR"] = work.path + "/does/not/exist";
  const FilterRun run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ERROR:"), std::string::npos);
  EXPECT_TRUE(run.out.empty());
  EXPECT_FALSE(run.timedOut);
}

TEST_F(BadInput, ReaderGoneBeforeTheJob) {
  Job job = MakeJob(kData + "/sample.pdf");
  // The filter's standard output is closed before it starts.
  job.closeStdout = true;
  const FilterRun run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ERROR:"), std::string::npos);
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST_F(BadInput, FullDiskForTheSpool) {
  // Mounting needs root, so the test is skipped for other users.
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string small = work.path + "/small";
  fs::create_directories(small);
  // A 16 KiB tmpfs is far too small for the job's temporary files.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "no tmpfs";
  const std::string tool = "ZUBO_CONFIG_DIR='" + config.path + "' " + ZUBO_CREDENTIALS_PATH;
  // Secure printing is turned on so the job goes through the spool in TMPDIR.
  ASSERT_EQ(system(("echo pw | " + tool + " secure-print on --user bob >/dev/null").c_str()), 0);
  Job job = MakeJob(kData + "/sample.pdf");
  job.env["TMPDIR"] = small;
  const FilterRun run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ERROR:"), std::string::npos);
  EXPECT_TRUE(run.out.empty());  // nothing of a broken secure-print job reaches the printer
  // The filter must leave the small tmpfs empty. It is unmounted at the end.
  EXPECT_TRUE(fs::is_empty(small));
  umount(small.c_str());
}

TEST_F(BadInput, NoLeaksAndNoOpenDescriptorsUnderValgrind) {
#if defined(ZUBO_SANITIZED)
  // The sanitizer build already checks for leaks, so valgrind is skipped there.
  GTEST_SKIP() << "the sanitizer build checks leaks itself";
#else
  if (system("command -v valgrind >/dev/null") != 0) GTEST_SKIP() << "no valgrind";
  const std::string pdf = work.path + "/small.pdf";
  e2e::MakePdf(pdf, {"%%MediaBox 0 0 200 200\n0 g 20 20 60 60 re f\n",
                     "%%MediaBox 0 0 200 200\n0.5 g 20 20 60 60 re f\n"});
  const std::string log = work.path + "/valgrind.log";
  // There are two runs: a plain one, and a duplex run with fine print.
  for (const std::string& options : {std::string(""), std::string("sides=two-sided-long-edge FinePrint=On")}) {
    Job job = MakeJob("", options);
    job.stdinPath = pdf;
    job.timeoutSeconds = 600;
    // Definite and indirect leaks, and any other valgrind error, make the exit code 99. Open
    // descriptors are listed in the log file.
    job.wrapper = {"valgrind", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
                   "--error-exitcode=99", "--track-fds=yes", "--log-file=" + log};
    const FilterRun run = RunFilter(job);
    const std::string report = e2e::ReadFile(log);
    EXPECT_EQ(run.exitCode, 0) << report;
    // Every descriptor still open at exit came from the parent (valgrind's own log among them).
    ASSERT_NE(report.find("FILE DESCRIPTORS:"), std::string::npos) << report;
    // Group 2 captures the line after each open-descriptor entry, which says where the descriptor
    // came from. Every entry must be "<inherited from parent>".
    const std::regex opened("Open (file descriptor|AF_[A-Z0-9]+ socket) [0-9]+[^\n]*\n==[0-9]+==    (\\S[^\n]*)");
    int listed = 0;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), opened); it != std::sregex_iterator(); ++it, ++listed)
      EXPECT_EQ((*it)[2].str(), "<inherited from parent>") << "left open by the filter:\n" << (*it)[0];
    // The list is never empty, because valgrind's own log file is open.
    EXPECT_GE(listed, 1) << report;  // at least valgrind's own log is listed
    // The summary must report zero errors.
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
    // Checked inside the loop, so each run must clean up its TMPDIR on its own.
    EXPECT_TRUE(tmp.Entries().empty());
  }
#endif
}
