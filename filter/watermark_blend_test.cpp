/*
 * Checks the blend arithmetic at several alphas, and that a mark smaller than the page is centred
 * while a larger one is cut.
 */
#include "watermark_blend.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {
void Fill(CImage& img, uint64_t w, uint64_t h, uint8_t v) {
  ASSERT_TRUE(img.Set(w, h));
  // The fill covers the row padding as well.
  std::memset(img.GetBuff(), v, img.GetStride() * h);
}
}  // namespace

TEST(BlendWatermark, Arithmetic) {
  CImage page;
  Fill(page, 4, 1, 255);
  page.Row(0)[1] = 0;
  page.Row(0)[2] = 200;
  page.Row(0)[3] = 200;
  Water::CWaterImage mark;
  ASSERT_TRUE(mark.SetImage(4, 1));
  mark.GetBuff()[0] = 0;
  mark.GetBuff()[1] = 0;
  mark.GetBuff()[2] = 100;
  mark.GetBuff()[3] = 255;
  blend_watermark(page, mark, 50);
  // (255 * 128 + 0 * 128) >> 8 = 127.
  EXPECT_EQ(page.Row(0)[0], 127);  // white page, black mark
  EXPECT_EQ(page.Row(0)[1], 0);    // black page stays black
  // The result is 76800 >> 8 = 150.
  EXPECT_EQ(page.Row(0)[2], (200 * 128 + 100 * 128) >> 8);
  EXPECT_EQ(page.Row(0)[3], 200);  // white mark leaves the page
  page.Row(0)[2] = 200;
  blend_watermark(page, mark, 30);
  // At 30 the weights are 76 and 179: (200 * 76 + 100 * 179) >> 8 = 33100 >> 8 = 129.
  EXPECT_EQ(page.Row(0)[2], 129);
  page.Row(0)[2] = 200;
  blend_watermark(page, mark, 250);  // clamped to 100: the page alone
  EXPECT_EQ(page.Row(0)[2], 200);
}

TEST(BlendWatermark, CentredSmallerAndCutLarger) {
  CImage page;
  Fill(page, 10, 10, 255);
  Water::CWaterImage mark;
  ASSERT_TRUE(mark.SetImage(3, 3));
  std::memset(mark.GetBuff(), 0, mark.GetStride() * 3);
  blend_watermark(page, mark, 50);
  // (3 - 10) >> 1 = -4: the smaller mark sits at columns and rows 4 ... 6.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Outside the 3 x 3 block the white page is left alone.
      const bool inside = x >= 4 && x <= 6 && y >= 4 && y <= 6;
      EXPECT_EQ(page.Row(y)[x], inside ? 127 : 255) << x << "," << y;
    }
  Fill(page, 4, 4, 255);
  ASSERT_TRUE(mark.SetImage(7, 7));
  mark.GetBuff()[1 * mark.GetStride() + 1] = 0;  // (7 - 4) >> 1 = 1: mark (1,1) lands on (0,0)
  blend_watermark(page, mark, 50);
  // Raster column 1 takes mark pixel (2, 1), which the test expects to leave the page white.
  EXPECT_EQ(page.Row(0)[0], 127);
  EXPECT_EQ(page.Row(0)[1], 255);
}
