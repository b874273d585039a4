/*
 * Tests the job stream byte for byte: Capture redirects the sink into a memory stream, and the
 * tests drive send_page, print_data_out and a whole one-page job through it. The piece test
 * rebuilds the expected command sizes from a second CPcl run whose output is discarded. The job
 * test compares hex dumps of every byte after masking the fields that change from run to run.
 */
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cjbigbuf.h"
#include "cpcl.h"
#include "output_sink.h"
#include "page_flush.h"

namespace {
// Captures what the sink writes in a memory stream.
class Capture {
 public:
  // The sink writes to this memory stream until the destructor points it back at standard output,
  // which happens before the stream is closed, so no write reaches a closed FILE.
  Capture() : file_(open_memstream(&data_, &size_)) { set_output_stream(file_); }
  ~Capture() {
    set_output_stream(stdout);
    fclose(file_);
    free(data_);
  }
  std::string Text() {
    // open_memstream updates data_ and size_ only on a flush or close.
    fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

void FillJbig(CJbigBuf& buf, uint64_t size) {
  buf.SetBuff(size);
  std::vector<uint8_t> data(size);
  // The bytes run 0, 7, 14 and so on, wrapping modulo 256, so the data is not uniform.
  for (uint64_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7);
  buf.Append(data.data(), size);
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    // Three characters and the terminator fill the four-byte buffer exactly.
    snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}
}  // namespace

TEST(SendPage, SplitsIntoPiecesOfAtMost32476) {
  // 32476 bytes fit in the first piece with no block; 32477 leave 1 byte for a block; 70000 split
  // as 32476 + 32476 + 5048, so two blocks follow the first piece.
  const struct { uint64_t size; std::vector<uint64_t> blocks; } cases[] = {
      {32476, {}}, {32477, {1}}, {70000, {32476, 5048}}};
  PrintParam_t param;
  SetPaperName(param, "A4");
  CPcl pcl;
  ASSERT_TRUE(pcl.Init(4096));
  for (const auto& c : cases) {
    Capture out;
    CJbigBuf jbig;
    FillJbig(jbig, c.size);
    ASSERT_EQ(send_page(param, pcl, jbig, 4768, 6824, 0, 0), 0);
    const std::string text = out.Text();
    const std::string raster = text.substr(text.find("\xF8\xF5\xB1") + 3, 5);
    const auto* r = reinterpret_cast<const unsigned char*>(raster.data());
    // The second and third bytes after the marker hold the first piece's length, low byte first.
    EXPECT_EQ(r[1] | r[2] << 8, static_cast<int>(c.size < 32476 ? c.size : 32476));
    size_t expectedSize = 0;
    {
      // Commands built here go into a second capture that is discarded; only their sizes count.
      Capture ref;
      pcl.PageStart(param, 0, 0);
      expectedSize += pcl.GetCmdSize();
      pcl.JbigBegin(4768, 6824, jbig.GetBuff(), 1);
      // Beyond the two commands come 6 bytes per block header, 13 fixed bytes after the data, and
      // the data itself.
      expectedSize += pcl.GetCmdSize() + 6 * c.blocks.size() + 7 + 6 + c.size;
    }
    EXPECT_EQ(text.size(), expectedSize) << c.size;
    // Each block header stands right after the data of the piece before it.
    uint64_t at = text.find("\xF8\xF5\xB1") + 8 + 32476;
    for (uint64_t n : c.blocks) {
      const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
      EXPECT_EQ(p[0], 0xB7);
      EXPECT_EQ(p[1], 0xFA);
      // Each block header holds its piece length in three bytes, low byte first.
      EXPECT_EQ(p[2] | p[3] << 8 | p[4] << 16, static_cast<int>(n));
      at += 6 + n;
    }
    // The 13 bytes after the last piece are the same for every size.
    EXPECT_EQ(Hex(text.substr(at, 13)), "B7 FA 00 00 00 00 B2 C1 01 00 F8 31 44 ");
  }
}

TEST(PrintDataOut, WritesAllBytesAndReportsAClosedOutput) {
  {
    Capture out;
    const std::string data(5000, 'x');
    EXPECT_TRUE(print_data_out(data.data(), data.size()));
    // A zero-length write succeeds and adds nothing.
    EXPECT_TRUE(print_data_out(data.data(), 0));
    EXPECT_EQ(out.Text(), data);
  }
  // Every write to /dev/full fails, and with no buffer fwrite reports it at once, so
  // print_data_out returns false.
  FILE* closed = fopen("/dev/full", "w");
  ASSERT_NE(closed, nullptr);
  setvbuf(closed, nullptr, _IONBF, 0);
  set_output_stream(closed);
  EXPECT_FALSE(print_data_out("abc", 3));
  set_output_stream(stdout);
  fclose(closed);
}

// The whole one-page job of the worked example, byte by byte, time lines masked.
TEST(JobStream, OnePageWorkedExample) {
  // The config directory doesn't exist, so store_path yields an empty path for every store.
  setenv("ZUBO_CONFIG_DIR", "/nonexistent/zubo", 1);
  PrintParam_t param;
  param.Copies = 1;
  param.JobUserName = "user";
  param.JobPrinterName = "queue";
  param.ModelName = "model";
  param.JobDocumentName = "title";
  SetPaperName(param, "A4");
  CPcl pcl;
  ASSERT_TRUE(pcl.Init(4096));
  Capture out;
  ASSERT_EQ(print_job_start(param, pcl), 0);
  CJbigBuf jbig;
  FillJbig(jbig, 100);
  ASSERT_EQ(send_page(param, pcl, jbig, 4768, 6824, 0, 0), 0);
  ASSERT_EQ(print_job_end(param, pcl), 0);
  std::string text = out.Text();
  // The file id, the date-time and the comment change from run to run, so each is masked before
  // comparing.
  text = std::regex_replace(text, std::regex("ZUBOPRINT_[0-9a-f]{16}"), "ZUBOPRINT_T");
  text = std::regex_replace(text, std::regex("FDATETIME=[0-9]+\\.[0-9]+"), "FDATETIME=T");
  text = std::regex_replace(text, std::regex("Comment [^\n]*\n"), "Comment C\n");
  // A 32-bit sum of 0xFA, the length 100 and the 100 data bytes; it is appended low byte first
  // after the page bytes.
  uint32_t sum = 0xFA + 100;
  for (int i = 0; i < 100; ++i) sum += jbig.GetBuff()[i];
  std::string expected =
      "\x1b%-12345X@PJL JOB\n@PJL SET STRINGCODESET=UTF8\n@PJL SET USERNAME=\"user\"\n"
      "@PJL SET LMULTIPAGEPRINT=OFF\n@PJL COMMENT queue\n@PJL LJOBINFO USERID=\"model\"\n"
      "@PJL SET JOBNAME=\"title\"\n@PJL SET ECONOMODE=OFF\n@PJL SET FIMPROVE=OFF\n"
      "@PJL SET FGHOST=OFF\n@PJL SET FDENSITY=OFF\n@PJL SET FPRINTFILEID=\"ZUBOPRINT_T\"\n"
      "@PJL SET FDATETIME=T\n@PJL SET LPARM:PCL LFONTPRIORITY=NORESOLUTION\n@PJL SET TIMEOUT=0\n"
      "@PJL SET LCOLORMODEL=BLACK\n@PJL SET LSHARPEN=OFF\n@PJL SET LCTPREFERENCE=IMAGE\n"
      "@PJL SET PRINTQUALITY=NORMAL\n@PJL SET LPAGEMODE=NORMAL\n@PJL SET LCOLLATION=OFF\n"
      "@PJL SET PAGEPROTECT=OFF\n@PJL SET RESOLUTION=600\n@PJL SET COPIES=1\n"
      "@PJL ENTER LANGUAGE=ZBGDI\n) HP-PCL XL;2;1;Comment C\n";
  const unsigned char session[] = {
      0xC0, 0x01, 0xF8, 0x19, 0x25, 0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86,
      0xC0, 0x06, 0xF8, 0x8F, 0x41, 0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48, 0xC8, 0xC0, 0x14};
  expected.append(reinterpret_cast<const char*>(session), sizeof session);
  expected += "Zubo Enhanced XL=1.2";
  const unsigned char page[] = {
      0xF8, 0x81, 0x47, 0xC0, 0x01, 0xF8, 0x26, 0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x00, 0xF8, 0x34, 0xC0,
      0xFF, 0xF8, 0x27, 0xC1, 0x01, 0x00, 0xF8, 0xEC, 0xC8, 0xC0, 0x02, 0x41, 0x34, 0xF8, 0x25, 0x43,
      0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0x2B, 0x77, 0xC0, 0x01, 0xF8, 0x47,
      0x71, 0xC0, 0x01, 0xF8, 0x48, 0x72, 0xC0, 0x01, 0xF8, 0x03, 0xC0, 0x00, 0xF8, 0xEA, 0x6A, 0xD3,
      0x60, 0x00, 0x60, 0x00, 0xF8, 0x2A, 0x75, 0xC0, 0x64, 0xF8, 0xEF, 0xC0, 0x00, 0xF8, 0xEE, 0x40,
      0xC0, 0xCC, 0xF8, 0x2C, 0x7B, 0xD3, 0xA8, 0x1A, 0x00, 0x00, 0xF8, 0x4C, 0x6B, 0xC0, 0x00, 0xF8,
      0x64, 0xC0, 0x00, 0xF8, 0x62, 0xC1, 0xA0, 0x12, 0xF8, 0x6C, 0xC1, 0xA8, 0x1A, 0xF8, 0x6B, 0xD1,
      0xA0, 0x12, 0xA8, 0x1A, 0xF8, 0x67, 0xC0, 0x08, 0xF8, 0xFA, 0xC0, 0x02, 0xF8, 0xF9, 0xC1, 0x00,
      0x00, 0xF8, 0xF8, 0xC1, 0x58, 0x02, 0xF8, 0xF7, 0xC1, 0x06, 0x00, 0xF8, 0xF6, 0xB0, 0xC1, 0x00,
      0x00, 0xF8, 0x6D, 0xC1, 0x00, 0x01, 0xF8, 0x63, 0xC0, 0xF6, 0xF8, 0x65, 0xC2};
  expected.append(reinterpret_cast<const char*>(page), sizeof page);
  for (int i = 0; i < 4; ++i) expected += static_cast<char>((sum >> (8 * i)) & 0xFF);
  expected += std::string("\xF8\xF5\xB1\xFA\x64\x00\x00\x00", 8);
  expected.append(reinterpret_cast<const char*>(jbig.GetBuff()), 100);
  expected += std::string("\xB7\xFA\x00\x00\x00\x00\xB2\xC1\x01\x00\xF8\x31\x44\x49\x42", 15);
  expected += "\x1b%-12345X@PJL EOJ\n@PJL LPORTROTATE\n\x1b%-12345X";
  // Comparing hex dumps makes the first differing byte easy to read.
  EXPECT_EQ(Hex(text), Hex(expected));
}
