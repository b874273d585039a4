// The line operations take fast paths over blocks that cannot change, and the cut finds its
// column runs row by row. These tests hold them to plain, literal versions of the rules on
// pages full of lines, blocks and noise.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "image_ops.h"

namespace {
using Grid = std::vector<std::vector<uint8_t>>;  // [y][x]

// The same thresholds as the line operations: dark is 0 to 19, white 201 to 255, very white 241 to
// 255.
bool Dark(uint8_t v) { return v <= 19; }
bool White(uint8_t v) { return v > 200; }
bool VeryWhite(uint8_t v) { return v > 240; }

// Applies the bold rule to every interior pixel in raster order, with no block skipping. It writes
// in place, so each test sees the changes already made to its left and above. A white pixel with a
// dark right or lower neighbour that is otherwise flanked by white takes the dark value, and dark
// pixels follow the mirrored rule.
void LineboldReference(Grid& p) {
  const int h = static_cast<int>(p.size()), w = static_cast<int>(p[0].size());
  // Stopping 8 short of the far edges keeps the reads at x + 3 and y + 3 inside the grid.
  for (int y = 4; y < h - 8; ++y)
    for (int x = 4; x < w - 8; ++x) {
      const uint8_t v = p[y][x];
      if (White(v)) {
        if (White(p[y][x - 1]) && Dark(p[y][x + 1]) && White(p[y][x + 2]) && White(p[y][x + 3]))
          p[y][x] = p[y][x + 1];
        else if (White(p[y - 1][x]) && Dark(p[y + 1][x]) && White(p[y + 2][x]) && White(p[y + 3][x]))
          p[y][x] = p[y + 1][x];
      } else if (Dark(v)) {
        if (Dark(p[y][x - 1]) && White(p[y][x + 1]) && Dark(p[y][x + 2]) && Dark(p[y][x + 3]))
          p[y][x] = p[y][x + 1];
        else if (Dark(p[y - 1][x]) && White(p[y + 1][x]) && Dark(p[y + 2][x]) && Dark(p[y + 3][x]))
          p[y][x] = p[y + 1][x];
      }
    }
}

// A run counts consecutive columns whose pixel is dark, whose two pixels below are very white and
// whose three above are dark. A run longer than 120 whitens rows y - 1 and y - 3 in columns l % 4
// of 0 or 1, and rows y - 2 and y - 4 in columns 2 or 3. A run still open at the row's end is
// dropped when n resets.
void LineburrReference(Grid& p) {
  const int h = static_cast<int>(p.size()), w = static_cast<int>(p[0].size());
  for (int y = h - 5; y >= 11; --y) {
    int n = 0;
    for (int x = 5; x < w - 10; ++x) {
      if (Dark(p[y][x]) && VeryWhite(p[y + 1][x]) && VeryWhite(p[y + 2][x]) && Dark(p[y - 1][x]) &&
          Dark(p[y - 2][x]) && Dark(p[y - 3][x])) {
        ++n;
        continue;
      }
      if (n > 120)
        for (int l = 0; l < n; ++l) {
          const int c = x - n + l;
          if (l % 4 < 2) p[y - 1][c] = p[y - 3][c] = 255;
          else p[y - 2][c] = p[y - 4][c] = 255;
        }
      n = 0;
    }
  }
}

// S is taken by value because pass A writes bottom trims into it, and the column pass then reads
// the changed S.
Grid CutlineReference(Grid S) {
  const int h = static_cast<int>(S.size()), w = static_cast<int>(S[0].size());
  Grid D(h, std::vector<uint8_t>(w, 0));
  // Border pixels read before the border copy take the source's value: copy them first
  // (the passes never change them in the source).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y < 4 || x < 4 || x >= w - 4) D[y][x] = S[y][x];
  // Pass A counts top edges (this row and the next dark, the row above white) and bottom edges
  // (row y + 2 white). A run over 50 copies the row above from D, or row y + 2 into S row y + 1.
  for (int y = 4; y < h - 4; ++y) {
    int up = 0, down = 0;
    for (int x = 4; x < w - 4; ++x) {
      D[y][x] = S[y][x];
      if (Dark(S[y][x]) && Dark(S[y + 1][x])) {
        if (White(S[y - 1][x])) { ++up; continue; }
        if (White(S[y + 2][x])) { ++down; continue; }
      }
      if (up > 50) for (int c = x - up; c < x; ++c) D[y][c] = D[y - 1][c];
      if (down > 50) for (int c = x - down; c < x; ++c) S[y + 1][c] = S[y + 2][c];
      up = down = 0;
    }
  }
  // The column pass runs over the trimmed S. Runs over 50 copy column x - 1 into x, or column x +
  // 2 into x + 1, for the run's rows in D.
  for (int x = 4; x < w - 4; ++x) {
    int left = 0, right = 0;
    for (int y = 4; y < h - 4; ++y) {
      if (Dark(S[y][x]) && Dark(S[y][x + 1])) {
        if (White(S[y][x - 1])) { ++left; continue; }
        if (White(S[y][x + 2])) { ++right; continue; }
      }
      if (left > 50) for (int r = y - left; r < y; ++r) D[r][x] = D[r][x - 1];
      if (right > 50) for (int r = y - right; r < y; ++r) D[r][x + 1] = D[r][x + 2];
      left = right = 0;
    }
  }
  // This picks up S row h - 4, which pass A's bottom trim on row h - 5 can have changed.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y < 4 || y >= h - 4 || x < 4 || x >= w - 4) D[y][x] = S[y][x];
  return D;
}

// A page of bars and lines of many thicknesses and lengths, solid blocks, grey and noise.
Grid MakePage(int w, int h, unsigned seed) {
  // Starts all white and adds 60 rectangles. Every third rectangle is up to 200 wide, the next up
  // to 200 tall, and the rest at most 6 by 6. Each is filled with a random grey when k % 7 is 0,
  // otherwise 250 when k % 5 is 0, otherwise black.
  Grid g(h, std::vector<uint8_t>(w, 255));
  unsigned state = seed;
  // A linear congruential generator that returns 24 bits of its state, so each seed always gives
  // the same page.
  auto next = [&]() { return state = state * 1103515245u + 12345u, (state >> 8) & 0xFFFFFF; };
  for (int k = 0; k < 60; ++k) {
    const int x0 = next() % w, y0 = next() % h;
    const int bw = 1 + next() % (k % 3 == 0 ? 200 : 6), bh = 1 + next() % (k % 3 == 1 ? 200 : 6);
    const uint8_t level = k % 7 == 0 ? static_cast<uint8_t>(next() % 256) : (k % 5 == 0 ? 250 : 0);
    for (int y = y0; y < std::min(h, y0 + bh); ++y)
      for (int x = x0; x < std::min(w, x0 + bw); ++x) g[y][x] = level;
  }
  // About one noise pixel of random level per 50 pixels.
  for (int i = 0; i < w * h / 50; ++i) g[next() % h][next() % w] = static_cast<uint8_t>(next() % 256);
  // Wide solid blocks standing on clean white, some with noise inside, for the burr.
  for (int k = 0; k < 3; ++k) {
    // Widths of 121 to 220 exceed the burr threshold of 120. At least 4 dark rows give the edge
    // row three dark rows above it, and the 3 white rows below it are very white.
    const int bw = 121 + next() % 100, bh = 4 + next() % 12;
    // On short pages, max keeps the modulus positive; a y0 past the bottom then leaves the loops
    // empty.
    const int x0 = 5 + next() % std::max(1, w - bw - 20), y0 = 12 + next() % std::max(1, h - bh - 20);
    for (int y = y0; y < std::min(h, y0 + bh + 3); ++y)
      for (int x = x0; x < std::min(w, x0 + bw); ++x) g[y][x] = y < y0 + bh ? 0 : 255;
    // A grey pixel above the middle of the edge row breaks the edge test there, splitting that
    // block's run in two.
    if (k == 2 && y0 + bh - 2 < h && x0 + bw / 2 < w) g[y0 + bh - 2][x0 + bw / 2] = 128;
  }
  return g;
}

// Padding past the width is filled with white too, so any read past a row's last pixel sees 255.
void ToImage(const Grid& g, CImage& img) {
  ASSERT_TRUE(img.Set(g[0].size(), g.size()));
  std::memset(img.GetBuff(), 255, img.GetStride() * img.GetHeight());
  for (size_t y = 0; y < g.size(); ++y) std::memcpy(img.Row(y), g[y].data(), g[y].size());
}

// Counts every differing pixel but reports only the first five.
void ExpectSame(const Grid& expected, const CImage& actual, const char* what) {
  int wrong = 0;
  for (size_t y = 0; y < expected.size(); ++y)
    for (size_t x = 0; x < expected[0].size(); ++x)
      if (expected[y][x] != actual.Row(y)[x] && wrong++ < 5)
        ADD_FAILURE() << what << " pixel " << x << "," << y << ": " << int(expected[y][x])
                      << " expected, " << int(actual.Row(y)[x]) << " found";
  EXPECT_EQ(wrong, 0) << what;
}
}  // namespace

// Fifteen pages: widths 300 and 517 leave partial 16-pixel blocks, and 256 leaves none.
TEST(LineOperations, MatchTheLiteralRulesOnBusyPages) {
  int boldChanges = 0, burrChanges = 0, cutChanges = 0;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    for (auto [w, h] : {std::pair<int, int>{300, 260}, {517, 333}, {256, 300}}) {
      const Grid page = MakePage(w, h, seed);
      CImage img, dst;

      Grid bold = page;
      LineboldReference(bold);
      boldChanges += bold != page;
      ToImage(page, img);
      image_linebold(img);
      ExpectSame(bold, img, "linebold");

      Grid burr = page;
      LineburrReference(burr);
      burrChanges += burr != page;
      ToImage(page, img);
      image_lineburr(img);
      ExpectSame(burr, img, "lineburr");

      ToImage(page, img);
      // img is reloaded first because image_cutline also writes into its source.
      ASSERT_TRUE(image_cutline(img, dst));
      const Grid cut = CutlineReference(page);
      cutChanges += cut != page;
      ExpectSame(cut, dst, "cutline");
    }
  }
  // The pages do exercise every rule.
  EXPECT_GT(boldChanges, 5);
  // Each rule must change more than 5 of the 15 pages, so the matches are not just unchanged
  // copies.
  EXPECT_GT(burrChanges, 5);
  EXPECT_GT(cutChanges, 5);
}

TEST(PixelOperations, MatchTheLiteralRulesOnBusyPages) {
  for (auto [w, h] : {std::pair<int, int>{517, 61}, {256, 20}, {33, 7}}) {
    Grid page = MakePage(w, h, 9);
    for (int x = 0; x < w; x += 3) page[h / 2][x] = 255;  // white blocks in a busy row
    CImage img, dst;

    ToImage(page, img);
    // With no override path, the built-in curve for the type is used.
    image_gamma(img, false, false, FenzLite, nullptr);
    Grid expected = page;
    for (auto& row : expected)
      for (auto& v : row) v = gamma_FenzLite[v];
    ExpectSame(expected, img, "gamma");

    ToImage(page, img);
    image_dither(img);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        expected[y][x] = page[y][x] >= HalfTone_Matrix[6 * (y % 6) + x % 6] ? 255 : 0;
    ExpectSame(expected, img, "dither");

    ToImage(page, img);
    ASSERT_TRUE(dst.Set(w, h));
    image_flip_vertical(img, dst);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) expected[h - 1 - y][w - 1 - x] = page[y][x];
    ExpectSame(expected, dst, "flip");

    ToImage(page, img);
    ASSERT_TRUE(dst.Set(w, h));
    std::memset(dst.GetBuff(), 255, dst.GetStride() * h);
    image_scale(img, dst, 75);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // For width 33, the inside is x < 24; x = 23 reads source column trunc(23 × 1.333 + 0.5) =
        // 31. Pixels outside keep the 255 prefill.
        const bool inside = x < 75 * w / 100 && y < 75 * h / 100;
        expected[y][x] = inside ? page[static_cast<int>(y * (100.0f / 75) + 0.5f)]
                                      [static_cast<int>(x * (100.0f / 75) + 0.5f)]
                                : 255;
      }
    ExpectSame(expected, dst, "scale");

  }
}
