/*
 * Builds the job header and trailer of the print stream in CPcl's command buffer. JobStart writes
 * kUel, then PJL lines for the user, stored login data, secure printing, fixed job settings and a
 * file id taken from the clock, then enters the printer language and writes the stream header line
 * and the session-opening bytes. JobEnd writes the closing bytes and the end of job between two
 * kUel sequences. Every text that comes from outside passes through pjl_value or pjl_quoted_value
 * before it is written. JobStart also sets the global encryptprint, which the rest of the program
 * can read after the header is built.
 */
#include <sys/time.h>

#include <cstdio>
#include <string>

#include "cpcl.h"
#include "encrypt_print.h"
#include "logger.h"
#include "pjl_text.h"
#include "userid.h"

// Set to true by JobStart when a stored switch text contains "ON". Nothing in this file sets it
// back to false, so once set it stays set for the rest of the process.
bool encryptprint = false;

namespace {
const char kFile[] = "main.cpp";
const char kUel[] = "\x1b%-12345X";
// The free comment of the PCL XL stream header line.
const char kStreamComment[] = "Zubo Fenz printer driver";
}  // namespace

void CPcl::JobStart(const PrintParam_t& s) {
  ZLOG(DEBUG, kFile, "entry.");
  ResetCmd();
  SetCmdStrToBuf(kUel);
  SetCmdStrToBuf("@PJL JOB\n");
  SetCmdStrToBuf("@PJL SET STRINGCODESET=UTF8\n");
  SetCmdStrToBuf("@PJL SET USERNAME=\"");
  // The user name sits between double quotes, so pjl_quoted_value drops both control bytes and
  // quotes. A name such as a"b followed by a newline and c comes out as abc, and it cannot close
  // the value or start a new line.
  SetCmdStrToBuf(pjl_quoted_value(s.JobUserName).c_str());
  SetCmdStrToBuf("\"\n");
  SetCmdStrToBuf("@PJL SET LMULTIPAGEPRINT=OFF\n");
  SetCmdStrToBuf("@PJL COMMENT ");
  // The printer name is not quoted, so only control bytes are dropped here.
  SetCmdStrToBuf(pjl_value(s.JobPrinterName).c_str());
  SetCmdStrToBuf("\n");

  {
    userid::user store;
    // The six USERINFO lines are written only when the store reads its file. Otherwise they are
    // left out entirely, not sent empty. When present they always come in this fixed order.
    if (store.get_from_file()) {
      const std::pair<const char*, std::string> lines[] = {
          {"@PJL USERINFO TIMEOUTFLAG=", store.get_timeout_flag()},
          {"@PJL USERINFO USERID=", store.get_usr_cipher()},
          {"@PJL USERINFO USERPWD=", store.get_pwd_cipher()},
          {"@PJL USERINFO TIMEOUT=", store.get_timeout_cipher()},
          {"@PJL USERINFO LOGINTIME=", store.get_login_time()},
          {"@PJL USERINFO PRINTTIME=", store.get_print_time()},
      };
      // Each stored value passes through pjl_value, so a control byte inside a stored cipher
      // cannot end the line early.
      for (const auto& [head, value] : lines) {
        SetCmdStrToBuf(head);
        SetCmdStrToBuf(pjl_value(value).c_str());
        SetCmdStrToBuf("\n");
      }
      ZLOG(DEBUG, kFile, "user id lines sent.");
    }
  }
  {
    encryptPrintTool::EncryptInfo store;
    if (store.get_from_file()) {
      // The switch text is cleaned once and then used twice: for the ENCRYPTPRINT line and for the
      // ON test below.
      const std::string switchText = pjl_value(store.get_switch_plain());
      SetCmdStrToBuf("@PJL ENCRYPTPRINT=");
      SetCmdStrToBuf(switchText.c_str());
      SetCmdStrToBuf("\n");
      SetCmdStrToBuf("@PJL ENCRYPTPRINT JOBSIZE=0");
      SetCmdStrToBuf("\n");
      // This is a substring test, not an equality test. "ON" enables secure printing and "OFF"
      // does not, because "OFF" has no "ON" in it. Only an enabled switch adds the user and
      // password lines and sets encryptprint.
      if (switchText.find("ON") != std::string::npos) {
        encryptprint = true;
        SetCmdStrToBuf("@PJL ENCRYPTPRINT USERID=");
        SetCmdStrToBuf(pjl_value(store.get_usr_cipher()).c_str());
        SetCmdStrToBuf("\n");
        SetCmdStrToBuf("@PJL ENCRYPTPRINT PASSWD=");
        SetCmdStrToBuf(pjl_value(store.get_pwd_cipher()).c_str());
        SetCmdStrToBuf("\n");
      }
    }
  }
  ZLOG(INFO, kFile, "encryptprint: %d\n", encryptprint ? 1 : 0);

  // Any nonzero FinePrint turns the line on. When FinePrint is zero the line is left out, not sent
  // as OFF.
  if (s.FinePrint != 0) SetCmdStrToBuf("@PJL SET EXQUISITEPRINT=ON\n");
  SetCmdStrToBuf("@PJL LJOBINFO USERID=\"");
  SetCmdStrToBuf(pjl_quoted_value(s.ModelName).c_str());
  SetCmdStrToBuf("\"\n");
  SetCmdStrToBuf("@PJL SET JOBNAME=\"");
  SetCmdStrToBuf(pjl_quoted_value(s.JobDocumentName).c_str());
  SetCmdStrToBuf("\"\n");
  SetCmdStrToBuf("@PJL SET ECONOMODE=OFF\n");
  SetCmdStrToBuf("@PJL SET FIMPROVE=OFF\n");
  SetCmdStrToBuf("@PJL SET FGHOST=OFF\n");
  SetCmdStrToBuf("@PJL SET FDENSITY=OFF\n");

  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // The seconds are cut to their low 32 bits. The microseconds are always below 1000000, so they
  // fit.
  const unsigned seconds = static_cast<uint32_t>(tv.tv_sec);
  const unsigned micros = static_cast<uint32_t>(tv.tv_usec);
  char line[128];
  // Both numbers are printed as eight hex digits. For example, 250000 µs becomes 0003d090, so the
  // id always has 16 hex digits after the prefix.
  snprintf(line, sizeof line, "@PJL SET FPRINTFILEID=\"ZUBOPRINT_%08x%08x\"\n", seconds, micros);
  SetCmdStrToBuf(line);
  // The same two numbers are printed in decimal with no padding. For example, 5 µs prints as ".5".
  snprintf(line, sizeof line, "@PJL SET FDATETIME=%u.%u\n", seconds, micros);
  SetCmdStrToBuf(line);

  SetCmdStrToBuf("@PJL SET LPARM:PCL LFONTPRIORITY=NORESOLUTION\n");
  SetCmdStrToBuf("@PJL SET TIMEOUT=0\n");
  SetCmdStrToBuf("@PJL SET LCOLORMODEL=BLACK\n");
  SetCmdStrToBuf("@PJL SET LSHARPEN=OFF\n");
  SetCmdStrToBuf("@PJL SET LCTPREFERENCE=IMAGE\n");
  SetCmdStrToBuf("@PJL SET PRINTQUALITY=");
  // HIGH is chosen only for exactly 1200. Every other quality value is sent as NORMAL.
  SetCmdStrToBuf(s.PrintQuality == 1200 ? "HIGH\n" : "NORMAL\n");
  SetCmdStrToBuf("@PJL SET LPAGEMODE=NORMAL\n");
  SetCmdStrToBuf("@PJL SET LCOLLATION=OFF\n");
  SetCmdStrToBuf("@PJL SET PAGEPROTECT=OFF\n");
  SetCmdStrToBuf("@PJL SET RESOLUTION=600\n");
  // A copy count of 0 is sent as 1. Any other value is sent unchanged.
  snprintf(line, sizeof line, "@PJL SET COPIES=%d\n", s.Copies == 0 ? 1 : s.Copies);
  SetCmdStrToBuf(line);
  SetCmdStrToBuf("@PJL ENTER LANGUAGE=ZBGDI\n");

  // The stream header line must follow ENTER LANGUAGE, because everything after that line is
  // binary session data.
  SetCmdStrToBuf(") HP-PCL XL;2;1;Comment ");
  SetCmdStrToBuf(kStreamComment);
  SetCmdStrToBuf("\n");

  static const uint8_t beginSession1[] = {0xC0, 0x01, 0xF8, 0x19, 0x25};
  SetCmdStrToBuf(beginSession1, sizeof beginSession1);
  // The x resolution follows the print quality (1200 or 600). The y resolution is always 600.
  SetUint16xyToBuf(s.PrintQuality == 1200 ? 1200 : 600, 600);
  static const uint8_t beginSession2[] = {0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x06, 0xF8,
                                          0x8F, 0x41, 0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8,
                                          0x82, 0x48};
  SetCmdStrToBuf(beginSession2, sizeof beginSession2);
  // This parameter string is written between the two fixed byte blocks, so their order must not
  // change.
  SetParamStrToBuf("Zubo Enhanced XL=1.2");
  static const uint8_t comment[] = {0xF8, 0x81, 0x47};
  SetCmdStrToBuf(comment, sizeof comment);
  ZLOG(DEBUG, kFile, "exit.");
}

void CPcl::JobEnd() {
  ZLOG(DEBUG, kFile, "entry.");
  ResetCmd();
  static const uint8_t endSession[] = {0x49, 0x42};
  // The session is closed before kUel and EOJ, which puts the binary part ahead of the closing PJL
  // lines.
  SetCmdStrToBuf(endSession, sizeof endSession);
  SetCmdStrToBuf(kUel);
  SetCmdStrToBuf("@PJL EOJ\n");
  SetCmdStrToBuf("@PJL LPORTROTATE\n");
  SetCmdStrToBuf(kUel);
  ZLOG(DEBUG, kFile, "exit.");
}
