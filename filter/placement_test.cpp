/*
 * Checks centring on an A4 raster of 4768 x 6824 pixels with rows of 4864 bytes. It covers white
 * margins and padding, even crops, how an odd difference is split, and that the first page fixes
 * the paper for later ones.
 */
#include "placement.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {
// A rendered page whose pixel (x, y) holds a value derived from its position (never 255).
struct Rendered {
  int w, h;
  std::vector<uint8_t> pixels;
  // Every pixel is (x + 3y) mod 200, which is always below 255, so a 255 in the raster can only
  // come from margin or padding.
  Rendered(int width, int height) : w(width), h(height), pixels(static_cast<size_t>(width) * height) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + 3 * y) % 200);
  }
  // Rows are packed: the stride equals the width.
  RenderedPage page() const { return {pixels.data(), w, h, w}; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

PrintParam_t A4() {
  PrintParam_t p;
  SetPaperName(p, "A4");
  return p;
}
}  // namespace

TEST(PlacePage, SmallerPageGetsWhiteMargins) {
  PrintParam_t param = A4();
  CImage raster;
  const Rendered r(4760, 6736);
  ASSERT_EQ(place_page(param, r.page(), raster), 0);
  ASSERT_EQ(raster.GetWidth(), 4768u);
  ASSERT_EQ(raster.GetStride(), 4864u);
  // x = -4, y = -44: 44 white rows above and below, 4 columns left, 100 right.
  for (int y : {0, 43, 6780, 6823})
    for (int x : {0, 2000, 4863}) EXPECT_EQ(raster.Row(y)[x], 255) << x << "," << y;
  EXPECT_EQ(raster.Row(44)[3], 255);
  // The first page pixel lands just past both margins.
  EXPECT_EQ(raster.Row(44)[4], r.at(0, 0));
  EXPECT_EQ(raster.Row(6779)[4763], r.at(4759, 6735));
  // Column 4 + 4760 = 4764 is the first right-margin column; 4863 is the last padding byte.
  EXPECT_EQ(raster.Row(500)[4764], 255);
  EXPECT_EQ(raster.Row(500)[4863], 255);
}

TEST(PlacePage, LargerPageIsCroppedEvenly) {
  PrintParam_t param = A4();
  CImage raster;
  const Rendered r(4958, 7016);
  ASSERT_EQ(place_page(param, r.page(), raster), 0);
  // The crop starts at x = (4958 - 4768) >> 1 = 95 and y = (7016 - 6824) >> 1 = 96.
  EXPECT_EQ(raster.Row(0)[0], r.at(95, 96));
  // The last raster pixel takes page pixel (95 + 4767, 96 + 6823).
  EXPECT_EQ(raster.Row(6823)[4767], r.at(4862, 6919));
  EXPECT_EQ(raster.Row(100)[4800], 255);  // padding kept white
}

TEST(PlacePage, OddDifferencesPutTheExtraPixelLeftOrCutItRight) {
  PrintParam_t param = A4();
  CImage raster;
  const Rendered small(4765, 6824);  // 3 columns short: 2 left, 1 right
  // (4765 - 4768) >> 1 = -2 puts the page at column 2, so its last column lands at 4766.
  ASSERT_EQ(place_page(param, small.page(), raster), 0);
  EXPECT_EQ(raster.Row(10)[1], 255);
  EXPECT_EQ(raster.Row(10)[2], small.at(0, 10));
  EXPECT_EQ(raster.Row(10)[4766], small.at(4764, 10));
  EXPECT_EQ(raster.Row(10)[4767], 255);
  const Rendered big(4771, 6827);  // 3 too many: 1 cut left, 2 right
  ASSERT_EQ(place_page(param, big.page(), raster), 0);
  // (4771 - 4768) >> 1 = 1 and (6827 - 6824) >> 1 = 1 start the crop at (1, 1). The last copied
  // column is 4768, so columns 4769 and 4770 are cut.
  EXPECT_EQ(raster.Row(0)[0], big.at(1, 1));
  EXPECT_EQ(raster.Row(6823)[4767], big.at(4768, 6824));
}

TEST(PlacePage, FirstPageChoosesThePaperForTheJob) {
  PrintParam_t param;
  SetPaperName(param, "Custom");
  CImage raster;
  const Rendered landscape(4768, 3308);
  // The paper comes from this page: A5, whose raster is 3308 rows high.
  ASSERT_EQ(place_page(param, landscape.page(), raster), 0);
  EXPECT_STREQ(param.PaperName, "A5");
  EXPECT_EQ(raster.GetHeight(), 3308u);
  const Rendered other(100, 100);
  // The paper is already set, so this page leaves the raster size alone.
  ASSERT_EQ(place_page(param, other.page(), raster), 0);
  EXPECT_EQ(raster.GetWidth(), 4768u);  // unchanged for later pages
}
