// The stream checker accepts what the filter writes and names the offset of what is wrong.
#include "stream_reader.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {
std::vector<uint8_t> Sample() {
  std::ifstream in(ZUBO_SAMPLE_STREAM, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Check(const std::vector<uint8_t>& bytes) {
  zbgdi::Stream stream;
  std::string error;
  return zbgdi::read_stream(bytes, stream, error) ? "ok" : error;
}

// The offset of the first byte of the first data piece (after ReadImage's FA and length).
size_t FirstPiece(const std::vector<uint8_t>& b) {
  for (size_t i = 0; i + 3 < b.size(); ++i)
    if (b[i] == 0xF8 && b[i + 1] == 0xF5 && b[i + 2] == 0xB1 && b[i + 3] == 0xFA) return i + 8;
  return 0;
}
}  // namespace

TEST(StreamReader, AcceptsTheFiltersOutput) {
  const std::vector<uint8_t> bytes = Sample();
  ASSERT_FALSE(bytes.empty());
  zbgdi::Stream stream;
  std::string error;
  ASSERT_TRUE(zbgdi::read_stream(bytes, stream, error)) << error;
  ASSERT_EQ(stream.pages.size(), 1u);
  EXPECT_EQ(stream.pjlHeader.front(), "@PJL JOB");
  EXPECT_EQ(stream.pjlTrailer, (std::vector<std::string>{"@PJL EOJ", "@PJL LPORTROTATE"}));
  EXPECT_EQ(stream.pages[0].bie.size(), stream.jbigTotal);
}

TEST(StreamReader, NamesTheOffsetOfWhatIsWrong) {
  const std::vector<uint8_t> good = Sample();
  const size_t piece = FirstPiece(good);
  ASSERT_GT(piece, 0u);

  for (size_t cut : {size_t{5}, size_t{300}, piece + 3, good.size() - 3}) {
    const std::string error = Check(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
    EXPECT_NE(error, "ok") << cut;
    EXPECT_NE(error.find("offset"), std::string::npos) << error;
  }

  std::vector<uint8_t> bad = good;
  bad[piece + 30] ^= 0x01;  // a data byte: the raster checksum no longer holds
  EXPECT_NE(Check(bad).find("checksum"), std::string::npos);

  bad = good;
  bad[piece + 4] = 0x7F;  // the BIE's width: a page of two thousand million dots
  // The checksum covers the data too: recompute it for the changed width.
  const size_t at = piece - 12;
  uint32_t sum = static_cast<uint32_t>(bad[at]) | bad[at + 1] << 8 | bad[at + 2] << 16 |
                 static_cast<uint32_t>(bad[at + 3]) << 24;
  sum += 0x7F - good[piece + 4];
  for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<uint8_t>(sum >> (8 * i));
  EXPECT_NE(Check(bad).find("JBIG header"), std::string::npos);

  bad = good;
  bad.push_back('x');
  bad.push_back('y');
  EXPECT_NE(Check(bad).find("after the end"), std::string::npos);
}
