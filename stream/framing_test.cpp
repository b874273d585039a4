/*
 * Checks the bytes CPcl's job and page framing calls produce for a fixed settings record. This
 * covers the PJL job header with its time-based lines masked, the binary session that follows, the
 * trailer, the page header, and the raster start, block and end sequences. The expected values
 * hold only the latest call's bytes, so each framing call starts its sequence afresh.
 */
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpcl.h"

namespace {
using V = std::vector<uint8_t>;
V Bytes(const CPcl& pcl) { return {pcl.GetCmdBuff(), pcl.GetCmdBuff() + pcl.GetCmdSize()}; }
// The buffer as text, embedded zeros included, so the PJL part can be searched.
std::string Text(const CPcl& pcl) {
  return std::string(reinterpret_cast<const char*>(pcl.GetCmdBuff()), pcl.GetCmdSize());
}

class Framing : public ::testing::Test {
 protected:
  CPcl pcl;
  PrintParam_t param;
  void SetUp() override {
    setenv("ZUBO_CONFIG_DIR", "/nonexistent/zubo", 1);
    ASSERT_TRUE(pcl.Init(4096));
    param.Copies = 1;
    param.JobUserName = "alice";
    param.JobPrinterName = "Office";
    param.ModelName = "Zubo FenzLite 4101";
    param.JobDocumentName = "Report";
    // A4 is the paper every test starts with; PageHeaderVariants changes it.
    SetPaperName(param, "A4");
  }
};

// The PJL part of a header up to the stream header line, with the time lines masked.
std::string MaskTime(std::string text) {
  // Masks the 16 hex digits of the file id and both numbers of the date, so the header compares
  // equal on every run.
  text = std::regex_replace(text, std::regex("FPRINTFILEID=\"ZUBOPRINT_[0-9a-f]{16}\""),
                            "FPRINTFILEID=\"ZUBOPRINT_T\"");
  return std::regex_replace(text, std::regex("FDATETIME=[0-9]+\\.[0-9]+"), "FDATETIME=T");
}
}  // namespace

TEST_F(Framing, JobHeaderWithoutStores) {
  pcl.JobStart(param);
  const std::string text = Text(pcl);
  // Only the text before the stream header line is compared as text. The binary part after it is
  // checked separately below.
  const std::string pjl = MaskTime(text.substr(0, text.find(") HP-PCL XL")));
  EXPECT_EQ(pjl,
            "\x1b%-12345X@PJL JOB\n@PJL SET STRINGCODESET=UTF8\n@PJL SET USERNAME=\"alice\"\n"
            "@PJL SET LMULTIPAGEPRINT=OFF\n@PJL COMMENT Office\n"
            "@PJL LJOBINFO USERID=\"Zubo FenzLite 4101\"\n@PJL SET JOBNAME=\"Report\"\n"
            "@PJL SET ECONOMODE=OFF\n@PJL SET FIMPROVE=OFF\n@PJL SET FGHOST=OFF\n"
            "@PJL SET FDENSITY=OFF\n@PJL SET FPRINTFILEID=\"ZUBOPRINT_T\"\n@PJL SET FDATETIME=T\n"
            "@PJL SET LPARM:PCL LFONTPRIORITY=NORESOLUTION\n@PJL SET TIMEOUT=0\n"
            "@PJL SET LCOLORMODEL=BLACK\n@PJL SET LSHARPEN=OFF\n@PJL SET LCTPREFERENCE=IMAGE\n"
            "@PJL SET PRINTQUALITY=NORMAL\n@PJL SET LPAGEMODE=NORMAL\n@PJL SET LCOLLATION=OFF\n"
            "@PJL SET PAGEPROTECT=OFF\n@PJL SET RESOLUTION=600\n@PJL SET COPIES=1\n"
            "@PJL ENTER LANGUAGE=ZBGDI\n");
  // File id and date come from one time reading.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("ZUBOPRINT_([0-9a-f]{8})([0-9a-f]{8})\"\n"
                                                    "@PJL SET FDATETIME=([0-9]+)\\.([0-9]+)\n")));
  // Each hex half of the id must equal the matching decimal part of the date: id digits 0000000a
  // go with a date starting 10.
  EXPECT_EQ(std::stoul(m[1], nullptr, 16), std::stoul(m[3]));
  EXPECT_EQ(std::stoul(m[2], nullptr, 16), std::stoul(m[4]));

  const size_t header = text.find(") HP-PCL XL;2;1;Comment ");
  // The binary session starts after the newline that ends the stream header line.
  const size_t session = text.find('\n', header) + 1;
  const V tail(text.begin() + static_cast<long>(session), text.end());
  V expected = {0xC0, 0x01, 0xF8, 0x19, 0x25, 0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0,
                0x00, 0xF8, 0x86, 0xC0, 0x06, 0xF8, 0x8F, 0x41, 0xC0, 0x00, 0xF8, 0x88, 0xC0,
                0x01, 0xF8, 0x82, 0x48, 0xC8, 0xC0, 0x14};
  // The C8 C0 14 above announces a 20-byte string, and "Zubo Enhanced XL=1.2" is 20 characters.
  // Earlier, D1 58 02 58 02 is the pair 600 by 600.
  const std::string dialect = "Zubo Enhanced XL=1.2";
  expected.insert(expected.end(), dialect.begin(), dialect.end());
  expected.insert(expected.end(), {0xF8, 0x81, 0x47});
  EXPECT_EQ(tail, expected);
  // A header built with these settings leaves encryptprint false.
  EXPECT_FALSE(encryptprint);
}

TEST_F(Framing, JobHeaderVariants) {
  // Quality 1200 gives PRINTQUALITY=HIGH while RESOLUTION stays 600. Copies 0 is written as 1,
  // fine print adds EXQUISITEPRINT=ON just before LJOBINFO, and an empty model gives USERID="".
  param.PrintQuality = 1200;
  param.FinePrint = 1;
  param.Copies = 0;
  param.ModelName = "";
  pcl.JobStart(param);
  std::string text = Text(pcl);
  EXPECT_NE(text.find("@PJL SET PRINTQUALITY=HIGH\n"), std::string::npos);
  EXPECT_NE(text.find("@PJL SET RESOLUTION=600\n"), std::string::npos);
  EXPECT_NE(text.find("@PJL SET COPIES=1\n"), std::string::npos);
  EXPECT_NE(text.find("@PJL SET EXQUISITEPRINT=ON\n@PJL LJOBINFO USERID=\"\"\n"), std::string::npos);
  // The session's pair reads 1200 by 600 here, as B0 04 followed by 58 02.
  EXPECT_NE(text.find("\xD1\xB0\x04\x58\x02\xF8\x89"), std::string::npos);
  param.Copies = 3;
  pcl.JobStart(param);
  EXPECT_NE(Text(pcl).find("@PJL SET COPIES=3\n"), std::string::npos);
}

TEST_F(Framing, OutsideTextsCannotAddPjlLines) {
  // Quotes, CR, LF and ESC are removed from these texts, so the injected commands stay inside
  // their own line.
  param.JobUserName = "eve\"\n@PJL SET COPIES=99";
  param.JobDocumentName = "t\r\n@PJL RDYMSG\x1b";
  param.JobPrinterName = "q\n@PJL X";
  pcl.JobStart(param);
  const std::string text = Text(pcl);
  EXPECT_NE(text.find("@PJL SET USERNAME=\"eve@PJL SET COPIES=99\"\n"), std::string::npos);
  EXPECT_NE(text.find("@PJL SET JOBNAME=\"t@PJL RDYMSG\"\n"), std::string::npos);
  EXPECT_NE(text.find("@PJL COMMENT q@PJL X\n"), std::string::npos);
  // No new line starts with the injected command.
  EXPECT_EQ(text.find("\n@PJL SET COPIES=99"), std::string::npos);
}

TEST_F(Framing, JobTrailer) {
  pcl.JobEnd();
  // The expected bytes are fixed: JobEnd takes no settings, so nothing from param appears.
  EXPECT_EQ(Text(pcl), std::string("\x49\x42\x1b%-12345X@PJL EOJ\n@PJL LPORTROTATE\n\x1b%-12345X"));
}

TEST_F(Framing, PageHeaderVariants) {
  param.PrintSource = 1;
  // Side 0 and count 0 with source 1. The calls that follow show which bytes depend on the
  // settings.
  pcl.PageStart(param, 0, 0);
  V bytes = Bytes(pcl);
  EXPECT_EQ(V(bytes.begin(), bytes.begin() + 16),
            (V{0xC0, 0x04, 0xF8, 0x26, 0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x00, 0xF8, 0x34, 0xC0, 0xFF,
               0xF8, 0x27}));
  param.Duplex = 2;
  param.PrintSource = 2;
  param.MediaType = 1;
  pcl.PageStart(param, 1, 2);
  bytes = Bytes(pcl);
  // Compared with the first call, bytes 1, 9, 11 and 13 change when Duplex, PrintSource,
  // MediaType, side and count change.
  EXPECT_EQ(V(bytes.begin(), bytes.begin() + 16),
            (V{0xC0, 0x02, 0xF8, 0x26, 0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x21, 0xF8, 0x35, 0xC0, 0xED,
               0xF8, 0x27}));
  pcl.PageStart(param, 2, 2);
  // Only the side changes, from 1 to 2, and byte 9 goes from 0x21 to 0x22.
  EXPECT_EQ(Bytes(pcl)[9], 0x22);
  param.MediaType = 2;
  SetPaperName(param, "Letter");
  pcl.PageStart(param, 2, 2);
  bytes = Bytes(pcl);
  // MediaType 2 turns byte 13 from 0xED into 0xEE.
  EXPECT_EQ(bytes[13], 0xEE);
  const V media = {0xC8, 0xC0, 0x06, 'L', 'e', 't', 't', 'e', 'r', 0xF8, 0x25, 0x43};
  // From byte 21 the paper name is a string parameter: C8 C0, length 6, "Letter", then F8 25 43.
  EXPECT_EQ(V(bytes.begin() + 21, bytes.begin() + 21 + 12), media);
}

TEST_F(Framing, RasterStartChecksumAndBlocks) {
  const uint8_t abc[] = {0x61, 0x62, 0x63};
  pcl.JbigBegin(4768, 6824, abc, 3);
  const V bytes = Bytes(pcl);
  // Width 4768 is written A0 12 and height 6824 is written A8 1A, low byte first. The data size 3
  // is the 32-bit value at the end.
  const V expected = {0xC0, 0xCC, 0xF8, 0x2C, 0x7B, 0xD3, 0xA8, 0x1A, 0x00, 0x00, 0xF8, 0x4C, 0x6B,
                      0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x00, 0xF8, 0x62, 0xC1, 0xA0, 0x12, 0xF8, 0x6C,
                      0xC1, 0xA8, 0x1A, 0xF8, 0x6B, 0xD1, 0xA0, 0x12, 0xA8, 0x1A, 0xF8, 0x67, 0xC0,
                      0x08, 0xF8, 0xFA, 0xC0, 0x02, 0xF8, 0xF9, 0xC1, 0x00, 0x00, 0xF8, 0xF8, 0xC1,
                      0x58, 0x02, 0xF8, 0xF7, 0xC1, 0x06, 0x00, 0xF8, 0xF6, 0xB0, 0xC1, 0x00, 0x00,
                      0xF8, 0x6D, 0xC1, 0x00, 0x01, 0xF8, 0x63, 0xC0, 0xF6, 0xF8, 0x65, 0xC2, 0x23,
                      0x02, 0x00, 0x00, 0xF8, 0xF5, 0xB1, 0xFA, 0x03, 0x00, 0x00, 0x00};
  EXPECT_EQ(bytes, expected);
  pcl.JbigBlock(32476);
  // 32476 = 0x7EDC is written as a 32-bit value after B7 FA, and only this call's bytes are in the
  // buffer.
  EXPECT_EQ(Bytes(pcl), (V{0xB7, 0xFA, 0xDC, 0x7E, 0x00, 0x00}));
  pcl.JbigEnd();
  // The end is a zero-length block followed by B2.
  EXPECT_EQ(Bytes(pcl), (V{0xB7, 0xFA, 0x00, 0x00, 0x00, 0x00, 0xB2}));
  pcl.PageEnd(param);
  // PageEnd's bytes begin with the 16-bit value 1.
  EXPECT_EQ(Bytes(pcl), (V{0xC1, 0x01, 0x00, 0xF8, 0x31, 0x44}));
}
