/*
 * Runs each raster correction of image_ops.h on small hand-built CImages and checks single pixels
 * against worked values. Make fills the whole buffer, stride padding included, so a pixel just
 * past the width shows whether a step wrote beyond the row. The GammaFile fixture writes
 * tone-curve files to a per-process temp path and deletes it after each test.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "image_ops.h"

namespace {
// An image of the given size filled with one level, padding included.
void Make(CImage& img, uint64_t w, uint64_t h, uint8_t level) {
  ASSERT_TRUE(img.Set(w, h));
  std::memset(img.GetBuff(), level, img.GetStride() * h);
}
uint8_t& P(CImage& img, uint64_t x, uint64_t y) { return img.Row(y)[x]; }
void Rect(CImage& img, uint64_t x0, uint64_t y0, uint64_t w, uint64_t h, uint8_t level) {
  for (uint64_t y = y0; y < y0 + h; ++y) std::memset(img.Row(y) + x0, level, w);
}
// Rows [y0, y0 + h) of column x that are dark.
int DarkRowsInColumn(CImage& img, uint64_t x) {
  int n = 0;
  for (uint64_t y = 0; y < img.GetHeight(); ++y) n += P(img, x, y) <= 19;
  return n;
}
}  // namespace

TEST(ImageScale, ColumnTablesFollowSinglePrecisionRounding) {
  const struct { uint16_t factor; int cols[12]; } cases[] = {
      {25, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44}},
      {75, {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15}},
      {125, {0, 1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9}},
      {150, {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7}},
      {175, {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6}},
      {200, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6}},
  };
  for (const auto& c : cases) {
    CImage src, dst;
    Make(src, 100, 4, 0);
    // Row 0 holds its own column number, so each output pixel shows which source column it was
    // read from.
    for (uint64_t x = 0; x < 100; ++x) P(src, x, 0) = static_cast<uint8_t>(x);
    Make(dst, 100, 4, 255);
    image_scale(src, dst, c.factor);
    // The tables match x * 100 / factor rounded to nearest: at 75, column 2 reads 2.67 and so
    // source column 3; at 200 the halves 0.5 and 1.5 round up to 1 and 2.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(P(dst, x, 0), c.cols[x]) << c.factor << " x=" << x;
  }
}

TEST(ImageScale, HalvingLeavesWhiteRightAndBelow) {
  CImage src, dst;
  Make(src, 9, 7, 0);
  for (uint64_t y = 0; y < 7; ++y)
    for (uint64_t x = 0; x < 9; ++x) P(src, x, y) = static_cast<uint8_t>(10 * y + x);
  Make(dst, 9, 7, 255);
  image_scale(src, dst, 50);
  for (uint64_t y = 0; y < 7; ++y)
    for (uint64_t x = 0; x < 9; ++x) {
      // 9 and 7 halved and truncated give a 4 by 3 image holding every second pixel of every
      // second row; all else keeps the white it was filled with.
      const uint8_t expected = (x < 4 && y < 3) ? static_cast<uint8_t>(10 * 2 * y + 2 * x) : 255;
      EXPECT_EQ(P(dst, x, y), expected) << x << "," << y;
    }
}

TEST(ImageScale, TooSmallAFactorWritesNothing) {
  CImage src, dst;
  Make(src, 3, 3, 0);
  Make(dst, 3, 3, 255);
  image_scale(src, dst, 25);  // 25 * 3 / 100 = 0
  EXPECT_EQ(P(dst, 0, 0), 255);
}

TEST(ImagePhoto, DoublesWithTruncatedAverages) {
  CImage src, dst;
  Make(src, 3, 2, 255);
  P(src, 0, 0) = 10;
  P(src, 1, 0) = 20;
  ASSERT_TRUE(dst.Set(6, 2));
  image_photo(src, dst);
  // Averages add the halves: 20 and 255 give 10 + 127 = 137, and the last pixel 255 with 255 gives
  // 254, not 255.
  const uint8_t expected[6] = {10, 15, 20, 137, 255, 254};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(P(dst, x, 0), expected[x]) << x;
}

TEST(ImagePhoto, FullWidthRowsUseTheNextRowAndTheLastPixelItself) {
  CImage src, dst;
  Make(src, 256, 2, 255);
  P(src, 0, 1) = 1;    // the next row's first pixel is the neighbour of row 0's last
  P(src, 255, 1) = 3;  // nothing follows the last row: the pixel stands in for itself
  ASSERT_TRUE(dst.Set(512, 2));
  image_photo(src, dst);
  // The width equals the 256-byte stride, so the byte after row 0's last pixel is row 1's first:
  // 127 + 0.
  EXPECT_EQ(P(dst, 511, 0), (255 >> 1) + (1 >> 1));
  EXPECT_EQ(P(dst, 511, 1), (3 >> 1) + (3 >> 1));
}

TEST(ImageDensity, OffsetsAndNearWhiteRule) {
  CImage img;
  Make(img, 6, 1, 0);
  const uint8_t levels[6] = {0, 30, 100, 215, 250, 251};
  for (int x = 0; x < 6; ++x) P(img, x, 0) = levels[x];
  // Density 60 adds 40; 215 and above clamp at 255.
  image_density(img, 60);
  const uint8_t lighter[6] = {40, 70, 140, 255, 255, 255};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(P(img, x, 0), lighter[x]) << x;
  for (int x = 0; x < 6; ++x) P(img, x, 0) = levels[x];
  // Density 130 subtracts 30: 30 clamps at 0, 250 becomes 220, and 251, above 250, keeps its
  // level.
  image_density(img, 130);
  const uint8_t darker[6] = {0, 0, 70, 185, 220, 251};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(P(img, x, 0), darker[x]) << x;
  EXPECT_EQ(P(img, 6, 0), 0);  // padding untouched
}

TEST(ImageDensity, EveryLevelForEveryDensityFollowsTheRule) {
  for (int density = 0; density <= 300; ++density) {
    CImage img;
    Make(img, 256, 1, 0);
    for (int i = 0; i < 256; ++i) P(img, i, 0) = static_cast<uint8_t>(i);
    image_density(img, static_cast<uint16_t>(density));
    const int offset = 100 - density;
    for (int i = 0; i < 256; ++i) {
      const int v = i + offset;
      // Clamping comes first, so a level above 250 changes only when lightening pushes it to 255.
      const int expected = v > 255 ? 255 : v < 0 ? 0 : i > 250 ? i : v;
      ASSERT_EQ(P(img, i, 0), expected) << "density " << density << " level " << i;
    }
  }
}

class GammaFile : public ::testing::Test {
 protected:
  // The process id keeps parallel test processes from sharing a file; TearDown removes it so the
  // next test starts without one.
  std::string path = std::filesystem::temp_directory_path() / ("zubo-gamma-" + std::to_string(getpid()));
  void TearDown() override { std::remove(path.c_str()); }
  void Write(const std::string& text) { std::ofstream(path) << text; }
  std::string Numbers(int from, int to, const char* sep) {
    std::string s;
    for (int i = from; i < to; ++i) s += std::to_string(i) + sep;
    return s;
  }
};

TEST_F(GammaFile, OverrideCases) {
  uint8_t table[256];
  Write(Numbers(0, 256, ","));
  ASSERT_TRUE(read_gamma_override(path.c_str(), table));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);
  Write(Numbers(0, 256, ",\n"));
  EXPECT_TRUE(read_gamma_override(path.c_str(), table));
  // 255 values are too few, so the file is refused.
  Write(Numbers(0, 255, ","));
  EXPECT_FALSE(read_gamma_override(path.c_str(), table));
  Write(Numbers(0, 300, ","));
  EXPECT_TRUE(read_gamma_override(path.c_str(), table));
  Write("10,20,30\n" + Numbers(0, 254, ","));  // 30 has no comma: 256 values in all
  // Only text ended by a comma counts, so the 30 is dropped and table[2] is the 0 that opens the
  // next line.
  ASSERT_TRUE(read_gamma_override(path.c_str(), table));
  EXPECT_EQ(table[1], 20);
  EXPECT_EQ(table[2], 0);
  // Spaces inside a value are skipped, so "1 28" reads as 128, while 256 and -1 are clamped to 255
  // and 0.
  Write("1 28,256,-1," + Numbers(0, 253, ","));
  ASSERT_TRUE(read_gamma_override(path.c_str(), table));
  EXPECT_EQ(table[0], 128);
  EXPECT_EQ(table[1], 0);
  EXPECT_EQ(table[2], 255);
  // Text that is not a number, an empty value and a number too large to read each refuse the whole
  // file, where 256 is merely clamped.
  Write("abc," + Numbers(0, 256, ","));
  EXPECT_FALSE(read_gamma_override(path.c_str(), table));
  Write(",," + Numbers(0, 256, ","));
  EXPECT_FALSE(read_gamma_override(path.c_str(), table));
  Write("99999999999," + Numbers(0, 256, ","));
  EXPECT_FALSE(read_gamma_override(path.c_str(), table));
}

TEST_F(GammaFile, GammaUsesOverrideOrBuiltInCurve) {
  CImage img;
  Make(img, 4, 1, 0);
  const uint8_t levels[4] = {64, 128, 192, 251};
  for (int x = 0; x < 4; ++x) P(img, x, 0) = levels[x];
  // With no file at path the built-in Hawthorn curve maps 64, 128, 192 and 251 to 95, 140, 183 and
  // 230.
  image_gamma(img, false, false, Hawthorn, path.c_str());  // no file: the built-in curve
  const uint8_t curved[4] = {95, 140, 183, 230};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(P(img, x, 0), curved[x]);
  EXPECT_EQ(P(img, 4, 0), 0);  // padding untouched
  Write(Numbers(0, 256, ","));
  // The identity override leaves the curved levels as they are, whatever the high, fine and type
  // arguments.
  image_gamma(img, true, true, FenzPro, path.c_str());
  for (int x = 0; x < 4; ++x) EXPECT_EQ(P(img, x, 0), curved[x]);  // identity
}

TEST(BuiltInCurve, IsMonotoneAndKeepsEnds) {
  EXPECT_EQ(gamma_FenzLite[0], 0);
  EXPECT_EQ(gamma_FenzLite[255], 255);
  for (int i = 1; i < 256; ++i) EXPECT_GE(gamma_FenzLite[i], gamma_FenzLite[i - 1]);
  EXPECT_EQ(std::memcmp(gamma_FenzLite, gamma_FenzPro, 256), 0);
  EXPECT_EQ(std::memcmp(gamma_FenzLite, gamma_FenzFeeder, 256), 0);
}

TEST(ImageLinebold, WidensOnePixelLinesAndGaps) {
  CImage img;
  Make(img, 40, 40, 255);
  Rect(img, 20, 0, 1, 40, 0);   // vertical line
  Rect(img, 0, 12, 40, 1, 0);   // horizontal line
  Rect(img, 30, 0, 2, 40, 0);   // two pixels wide: left alone
  image_linebold(img);
  // The one-pixel vertical line gains the column to its left and the horizontal line the row
  // above; the line two pixels wide keeps its white neighbour.
  EXPECT_EQ(P(img, 19, 20), 0);
  EXPECT_EQ(P(img, 18, 20), 255);
  EXPECT_EQ(P(img, 10, 11), 0);
  EXPECT_EQ(P(img, 10, 10), 255);
  EXPECT_EQ(P(img, 29, 20), 255);
  EXPECT_EQ(P(img, 19, 2), 255);   // above row 4: not visited
  EXPECT_EQ(P(img, 19, 35), 255);  // in the eight bottom rows: not visited

  CImage gap;
  Make(gap, 40, 40, 0);
  Rect(gap, 20, 0, 1, 40, 255);
  image_linebold(gap);
  EXPECT_EQ(P(gap, 19, 20), 255);
  EXPECT_EQ(P(gap, 18, 20), 0);

  CImage grey;
  Make(grey, 40, 40, 100);
  Rect(grey, 20, 0, 1, 40, 0);
  image_linebold(grey);
  EXPECT_EQ(P(grey, 19, 20), 100);
}

TEST(ImageLineburr, PatternOnlyAboveRunsLongerThan120) {
  for (int width : {121, 120}) {
    CImage img;
    Make(img, 200, 40, 255);
    Rect(img, 10, 10, width, 15, 0);  // rows 10 ... 24, edge row 24
    image_lineburr(img);
    const bool changed = width > 120;
    // Over a run wider than 120, the rows above the edge row are broken up: column 10 turns white
    // at rows 21 and 23, column 12 at rows 20 and 22.
    EXPECT_EQ(P(img, 10, 23), changed ? 255 : 0) << width;
    EXPECT_EQ(P(img, 10, 21), changed ? 255 : 0);
    EXPECT_EQ(P(img, 10, 22), 0);
    EXPECT_EQ(P(img, 12, 22), changed ? 255 : 0);
    EXPECT_EQ(P(img, 12, 20), changed ? 255 : 0);
    EXPECT_EQ(P(img, 12, 23), 0);
    EXPECT_EQ(P(img, 10, 24), 0);  // the edge row stays
    EXPECT_EQ(P(img, 10, 19), 0);  // above y - 4 stays
  }
}

TEST(ImageCutline, TrimsLinesByThickness) {
  // Horizontal lines at rows 10.. of the given thickness and 60 pixels long.
  const struct { int thick; std::vector<int> kept; } cases[] = {
      {2, {11}}, {3, {11}}, {4, {11, 12}}};
  // Thickness 2 loses its top row, 3 loses top and bottom, and 4 loses rows 10 and 13, keeping the
  // middle.
  for (const auto& c : cases) {
    CImage src, dst;
    Make(src, 100, 40, 255);
    Rect(src, 10, 10, 60, c.thick, 0);
    ASSERT_TRUE(image_cutline(src, dst));
    std::vector<int> dark;
    for (int y = 0; y < 40; ++y)
      if (P(dst, 30, y) <= 19) dark.push_back(y);
    EXPECT_EQ(dark, c.kept) << c.thick;
  }
  // The same for a vertical line: the left column goes first.
  CImage src, dst;
  Make(src, 40, 100, 255);
  Rect(src, 10, 10, 2, 60, 0);
  ASSERT_TRUE(image_cutline(src, dst));
  EXPECT_EQ(DarkRowsInColumn(dst, 10), 0);
  // The two-column vertical line keeps only its right column, all 60 rows.
  EXPECT_EQ(DarkRowsInColumn(dst, 11), 60);
}

TEST(ImageCutline, OnlyRunsLongerThan50) {
  for (int length : {50, 51}) {
    CImage src, dst;
    Make(src, 100, 40, 255);
    Rect(src, 10, 10, length, 2, 0);
    ASSERT_TRUE(image_cutline(src, dst));
    // A run of exactly 50 keeps its top row while 51 loses it; the lower row stays either way.
    EXPECT_EQ(P(dst, 20, 10), length > 50 ? 255 : 0) << length;
    EXPECT_EQ(P(dst, 20, 11), 0);
  }
}

TEST(ImageCutline, SquareLosesItsFourEdges) {
  CImage src, dst;
  Make(src, 140, 140, 255);
  Rect(src, 20, 20, 100, 100, 0);
  ASSERT_TRUE(image_cutline(src, dst));
  EXPECT_EQ(P(dst, 60, 20), 255);
  EXPECT_EQ(P(dst, 60, 119), 255);
  EXPECT_EQ(P(dst, 20, 60), 255);
  EXPECT_EQ(P(dst, 119, 60), 255);
  EXPECT_EQ(P(dst, 60, 21), 0);
  EXPECT_EQ(P(dst, 21, 60), 0);
  EXPECT_EQ(P(dst, 118, 60), 0);
}

TEST(ImageCutline, RunReachingThePassLimitIsNotTrimmed) {
  CImage src, dst;
  Make(src, 100, 40, 255);
  Rect(src, 30, 10, 70, 2, 0);  // reaches column W - 5 and beyond
  ASSERT_TRUE(image_cutline(src, dst));
  // The run ends at the right edge, past column 95, so it is kept whole.
  EXPECT_EQ(P(dst, 60, 10), 0);
}

TEST(ImageCutline, TinyImageIsAPlainCopy) {
  CImage src, dst;
  Make(src, 8, 8, 0);
  P(src, 3, 3) = 200;
  ASSERT_TRUE(image_cutline(src, dst));
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(std::memcmp(dst.Row(y), src.Row(y), 8), 0);
}

TEST(ImageDither, CellsAndThresholds) {
  CImage img;
  // Level 3 passes only the threshold 3 itself, at matrix row 5, column 0, so each 6 by 6 cell
  // holds one white pixel, repeated at (6, 11).
  Make(img, 12, 12, 3);
  image_dither(img);
  int white = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) white += P(img, x, y) == 255;
  EXPECT_EQ(white, 1);
  EXPECT_EQ(P(img, 0, 5), 255);  // matrix row 5, column 0 holds 3
  EXPECT_EQ(P(img, 6, 11), 255);
  EXPECT_EQ(P(img, 12, 0), 3);  // padding untouched

  // 2 is below the smallest threshold 3 and 248 equals the largest, so the whole image goes black
  // or white.
  for (auto [level, expected] : {std::pair<uint8_t, uint8_t>{2, 0}, {248, 255}, {255, 255}}) {
    Make(img, 7, 7, level);
    image_dither(img);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(P(img, x, y), expected) << int(level);
  }
  Make(img, 7, 7, 128);
  image_dither(img);
  white = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) white += P(img, x, y) == 255;
  // Thresholds are 3 + 7k for k from 0 to 35; 128 reaches k = 17, so 18 of the 36 cells turn
  // white.
  EXPECT_EQ(white, 18);
}

TEST(ImageFlip, TurnsBy180DegreesAndTwiceRestores) {
  CImage src, dst, back;
  Make(src, 3, 2, 0);
  const uint8_t values[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) P(src, i % 3, i / 3) = values[i];
  ASSERT_TRUE(dst.Set(3, 2));
  // Width 3 is under 16, so only the per-pixel loop runs; row 0 becomes 6, 5, 4 and row 1 becomes
  // 3, 2, 1.
  image_flip_vertical(src, dst);
  EXPECT_EQ(P(dst, 0, 0), 6);
  EXPECT_EQ(P(dst, 2, 0), 4);
  EXPECT_EQ(P(dst, 0, 1), 3);
  EXPECT_EQ(P(dst, 2, 1), 1);
  ASSERT_TRUE(back.Set(3, 2));
  image_flip_vertical(dst, back);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(P(back, i % 3, i / 3), values[i]);
}
