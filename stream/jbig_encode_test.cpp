#include "jbig_encode.h"

#include <cstring>
#include <vector>

extern "C" {
#include <jbig.h>
}

#include <gtest/gtest.h>

namespace {
// Decodes a BIE back to its bitmap with JBIG-KIT's decoder.
std::vector<uint8_t> Decode(const CJbigBuf& buf, unsigned long& w, unsigned long& h) {
  jbg_dec_state s;
  jbg_dec_init(&s);
  size_t used = 0;
  EXPECT_EQ(jbg_dec_in(&s, buf.GetBuff(), buf.GetJbgSize(), &used), JBG_EOK);
  w = jbg_dec_getwidth(&s);
  h = jbg_dec_getheight(&s);
  const uint8_t* img = jbg_dec_getimage(&s, 0);
  std::vector<uint8_t> out(img, img + jbg_dec_getsize(&s));
  jbg_dec_free(&s);
  return out;
}
}  // namespace

TEST(PackRow, ThresholdIs126) {
  uint8_t row[16];
  std::memset(row, 255, sizeof row);
  row[0] = 126;
  row[1] = 127;
  row[7] = 0;
  row[8] = 10;
  uint8_t out[2] = {};
  pack_row(row, 9, out);  // the last byte takes its bits from the pixels after the width
  EXPECT_EQ(out[0], 0x81);
  EXPECT_EQ(out[1], 0x80);
}

TEST(PackRow, EveryLevelOnALongRow) {
  std::vector<uint8_t> row(1024);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i * 37 + i / 5) & 0xFF);
  std::vector<uint8_t> bits(128, 0xAA);
  pack_row(row.data(), 1000, bits.data());
  for (int x = 0; x < 1000; ++x)
    ASSERT_EQ((bits[x / 8] >> (7 - x % 8)) & 1, row[x] <= 126 ? 1 : 0) << x;
  EXPECT_EQ(bits[125], 0xAA);  // nothing written past the row's bytes
}

TEST(BmpJbg, EncodesTheStrideWideBitmap) {
  CImage page;
  ASSERT_TRUE(page.Set(4768, 300));
  std::memset(page.GetBuff(), 255, page.GetStride() * 300);
  for (int y = 10; y < 20; ++y) std::memset(page.Row(y) + 100, 0, 50);
  std::memset(page.Row(299) + 4768, 0, 96);  // padding beyond the width never prints
  CJbigBuf out;
  ASSERT_EQ(bmp_jbg(page, out), 0);
  const uint8_t* bie = out.GetBuff();
  // BIE header: one plane, stride-wide, 128 lines per stripe, no resolution layers, TPBON.
  EXPECT_EQ(bie[0], 0);          // DL
  EXPECT_EQ(bie[1], 0);          // D
  EXPECT_EQ(bie[2], 1);          // planes
  EXPECT_EQ((bie[4] << 24) | (bie[5] << 16) | (bie[6] << 8) | bie[7], 4864);
  EXPECT_EQ((bie[8] << 24) | (bie[9] << 16) | (bie[10] << 8) | bie[11], 300);
  EXPECT_EQ((bie[12] << 24) | (bie[13] << 16) | (bie[14] << 8) | bie[15], 128);
  EXPECT_EQ(bie[18], 0);         // order
  EXPECT_EQ(bie[19], JBG_TPBON); // options
  unsigned long w = 0, h = 0;
  const std::vector<uint8_t> bits = Decode(out, w, h);
  EXPECT_EQ(w, 4864u);
  EXPECT_EQ(h, 300u);
  auto black = [&](unsigned x, unsigned y) { return (bits[y * 608 + x / 8] >> (7 - x % 8)) & 1; };
  EXPECT_EQ(black(100, 10), 1);
  EXPECT_EQ(black(149, 19), 1);
  EXPECT_EQ(black(150, 19), 0);
  EXPECT_EQ(black(4800, 299), 0);

  const uint64_t first = out.GetJbgSize();
  std::memset(page.GetBuff(), 255, page.GetStride() * 300);
  ASSERT_EQ(bmp_jbg(page, out), 0);  // reused: starts again at offset 0
  EXPECT_LT(out.GetJbgSize(), first);
  Decode(out, w, h);
}

TEST(BmpJbg, DensePageLargerThanTheBufferStillEncodes) {
  CImage page;
  ASSERT_TRUE(page.Set(4768, 6824));
  // Pseudo-random noise compresses badly: the BIE passes 4 MiB.
  uint32_t state = 12345;
  for (uint64_t i = 0; i < page.GetStride() * 6824; ++i) {
    state = state * 1103515245u + 12345u;
    page.GetBuff()[i] = (state >> 16) & 1 ? 0 : 255;
  }
  CJbigBuf out;
  ASSERT_EQ(bmp_jbg(page, out), 0);
  EXPECT_GT(out.GetJbgSize(), kJbigBufferSize);
  unsigned long w = 0, h = 0;
  Decode(out, w, h);
  EXPECT_EQ(h, 6824u);
}
