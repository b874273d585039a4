/*
 * Tests the two credential stores against real files: each fixture makes a fresh temporary
 * directory with the userid and encryptPrint subdirectories and points ZUBO_CONFIG_DIR at it, so
 * store_path finds the files written there. Values are written as cipher texts made with
 * cipher::encrypt. The tests check which keys a store needs, that the last line of a key wins, and
 * the time-out rule.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cipher.h"
#include "encrypt_print.h"
#include "userid.h"

namespace fs = std::filesystem;

namespace {
class Stores : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the array must be writable; it is both the template
    // and the result.
    char name[] = "/tmp/zubo-stores-XXXXXX";
    dir = mkdtemp(name);
    fs::create_directories(dir / "userid");
    fs::create_directories(dir / "encryptPrint");
    setenv("ZUBO_CONFIG_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZUBO_CONFIG_DIR");
    fs::remove_all(dir);
  }
  static std::string Enc(const std::string& plain) {
    std::string out;
    cipher::encrypt(plain, out);
    return out;
  }
  void WriteUser(const std::string& text) { std::ofstream(dir / "userid" / "userid.dat") << text; }
  void WritePass(const std::string& text) {
    std::ofstream(dir / "encryptPrint" / "passwd.dat") << text;
  }
};
}  // namespace

TEST_F(Stores, UserRecordMustBeComplete) {
  userid::user u;
  // Nothing has been written yet, so the file does not open.
  EXPECT_FALSE(u.get_from_file());  // no file
  WriteUser("u&" + Enc("bob") + "\np&" + Enc("pw") + "\n");
  // Without "l" and "t" the record is incomplete, even though the file opened.
  EXPECT_FALSE(userid::user().get_from_file());
  const std::string t1 = Enc("60"), t2 = Enc("120");
  WriteUser("u&" + Enc("bob") + "\np&" + Enc("pw") + "\nl&" + Enc("1000") + "\nt&" + t1 +
            "\nx&ignored\nt&" + t2 + "\n");
  userid::user full;
  ASSERT_TRUE(full.get_from_file());
  EXPECT_EQ(full.get_timeout_cipher(), t2);  // the last line of a key wins
  std::string plain;
  ASSERT_TRUE(cipher::decrypt(full.get_usr_cipher(), plain));
  EXPECT_EQ(cipher::zero_terminated(plain), "bob");
  // The login time 1000 is long past and the time-out that wins is 120, so more than 120 s have
  // elapsed.
  EXPECT_TRUE(full.get_timeout_flag_bool());  // logged in at 1000 s, long ago
  std::string flag;
  ASSERT_TRUE(cipher::decrypt(full.get_timeout_flag(), flag));
  EXPECT_EQ(cipher::zero_terminated(flag), "true");
  // Each call produces a fresh cipher text, so two calls compare unequal.
  EXPECT_NE(full.get_print_time(), full.get_print_time());
}

TEST_F(Stores, LineWithoutAmpersandIsItsOwnValue) {
  // "u" has no "&", so its key and value are both "u"; "y" and "z" don't decrypt, so no number is
  // read.
  WriteUser("u\np&x\nl&y\nt&z\n");
  userid::user u;
  ASSERT_TRUE(u.get_from_file());
  EXPECT_EQ(u.get_usr_cipher(), "u");
  EXPECT_FALSE(u.get_timeout_flag_bool());  // unreadable numbers: not timed out
}

TEST_F(Stores, MissingDirectoryMeansNoStore) {
  fs::remove_all(dir / "userid");
  EXPECT_EQ(userid::user::getpath(), "");
  EXPECT_FALSE(userid::user().get_from_file());
}

TEST(TimeOut, StrictlyAfterTheTimeOut) {
  EXPECT_FALSE(userid::timed_out(1000 + 60, 1000, 60));
  EXPECT_TRUE(userid::timed_out(1000 + 61, 1000, 60));
  // now 500 minus login 1000 gives -500, which is not above 0.
  EXPECT_FALSE(userid::timed_out(500, 1000, 0));  // login in the future
}

TEST_F(Stores, SecurePrintSwitch) {
  WritePass("s&" + Enc("ON") + "\n");
  encryptPrintTool::EncryptInfo on;
  ASSERT_TRUE(on.get_from_file());
  EXPECT_EQ(on.get_switch_plain(), "ON");
  // Only keys present in the file are filled; with no "u" line the user cipher stays empty.
  EXPECT_EQ(on.get_usr_cipher(), "");
  WritePass("u&" + Enc("bob") + "\n");
  // A file with "u" but no "s" does not count as loaded.
  EXPECT_FALSE(encryptPrintTool::EncryptInfo().get_from_file());
  WritePass("s&garbage\n");
  encryptPrintTool::EncryptInfo bad;
  ASSERT_TRUE(bad.get_from_file());
  // A value that doesn't decrypt still loads, but its plain switch comes back empty.
  EXPECT_EQ(bad.get_switch_plain(), "");
}
