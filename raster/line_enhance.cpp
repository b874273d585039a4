#include <algorithm>
#include <cstring>
#include <vector>

#include "image_ops.h"
#include "logger.h"
#include "simd_scan.h"

namespace {
const char kFile[] = "image.cpp";

inline bool Dark(uint8_t v) { return v <= 19; }
inline bool White(uint8_t v) { return v > 200; }
inline bool VeryWhite(uint8_t v) { return v > 240; }

// A run end in pass B of the cut, applied later in column order.
struct ColumnTrim {
  int64_t x, y, left, right;
};
}  // namespace

// Raster order, in place: each test sees the pixels already changed to its left and above.
void image_linebold(CImage& image) {
  ZLOG(DEBUG, kFile, "entry.");
  const int64_t w = static_cast<int64_t>(image.GetWidth());
  const int64_t h = static_cast<int64_t>(image.GetHeight());
  const int64_t s = static_cast<int64_t>(image.GetStride());
  uint8_t* buf = image.GetBuff();
  for (int64_t y = 4; y < h - 8; ++y) {
    uint8_t* p = buf + y * s;
    for (int64_t x = 4; x < w - 8;) {
      // Nothing in a block changes unless a dark pixel lies in it, right of it or below it.
      int64_t end = std::min(x + 16, w - 8);
      if (end - x == 16 && !raster_simd::AnyDark16(p + x) && !raster_simd::AnyDark16(p + x + 1) &&
          !raster_simd::AnyDark16(p + x + s)) {
        x = end;
        continue;
      }
      for (; x < end; ++x) {
        const uint8_t v = p[x];
        if (White(v)) {
          if (Dark(p[x + 1]) && White(p[x - 1]) && White(p[x + 2]) && White(p[x + 3]))
            p[x] = p[x + 1];
          else if (Dark(p[x + s]) && White(p[x - s]) && White(p[x + 2 * s]) && White(p[x + 3 * s]))
            p[x] = p[x + s];
        } else if (Dark(v)) {
          if (White(p[x + 1]) && Dark(p[x - 1]) && Dark(p[x + 2]) && Dark(p[x + 3]))
            p[x] = p[x + 1];
          else if (White(p[x + s]) && Dark(p[x - s]) && Dark(p[x + 2 * s]) && Dark(p[x + 3 * s]))
            p[x] = p[x + s];
        }
      }
    }
  }
  ZLOG(DEBUG, kFile, "Exit.");
}

// Bottom row upwards; along a dark edge run longer than 120 pixels the four rows above
// the edge row turn half white in alternating pairs of columns.
void image_lineburr(CImage& image) {
  ZLOG(DEBUG, kFile, "entry.");
  const int64_t w = static_cast<int64_t>(image.GetWidth());
  const int64_t h = static_cast<int64_t>(image.GetHeight());
  const int64_t s = static_cast<int64_t>(image.GetStride());
  uint8_t* buf = image.GetBuff();
  for (int64_t y = h - 5; y >= 11; --y) {
    uint8_t* p = buf + y * s;
    int64_t n = 0;
    for (int64_t x = 5; x < w - 10; ++x) {
      // Without an open run, only a dark pixel can start one.
      if (n == 0 && x + 16 <= w - 10 && !raster_simd::AnyDark16(p + x)) {
        x += 15;
        continue;
      }
      const bool edge = Dark(p[x]) && VeryWhite(p[x + s]) && VeryWhite(p[x + 2 * s]) &&
                        Dark(p[x - s]) && Dark(p[x - 2 * s]) && Dark(p[x - 3 * s]);
      if (edge) {
        ++n;
        continue;
      }
      if (n > 120) {
        for (int64_t l = 0; l < n; ++l) {
          uint8_t* c = p + (x - n + l);
          if ((l & 3) < 2) {
            c[-s] = 255;
            c[-3 * s] = 255;
          } else {
            c[-2 * s] = 255;
            c[-4 * s] = 255;
          }
        }
      }
      n = 0;
    }
  }
  ZLOG(DEBUG, kFile, "Exit.");
}

bool image_cutline(CImage& src, CImage& dst) {
  ZLOG(DEBUG, kFile, "entry.");
  const int64_t w = static_cast<int64_t>(src.GetWidth());
  const int64_t h = static_cast<int64_t>(src.GetHeight());
  if (!dst.Set(src.GetWidth(), src.GetHeight())) {
    ZLOG(ERROR, kFile, "allocate memory for dst image failed.");
    return false;
  }
  const int64_t s = static_cast<int64_t>(src.GetStride());
  uint8_t* S = src.GetBuff();
  uint8_t* D = dst.GetBuff();
  const int64_t edge = w < 4 ? w : 4;

  // The border rows 0-3 and the side columns never change in the source, and the passes
  // read them from the destination: copy them first.
  auto copyRows = [&](int64_t from, int64_t to) {
    for (int64_t y = from; y < to; ++y)
      if (y >= 0 && y < h) std::memcpy(D + y * s, S + y * s, static_cast<size_t>(w));
  };
  auto copySides = [&]() {
    for (int64_t y = 0; y < h; ++y) {
      std::memcpy(D + y * s, S + y * s, static_cast<size_t>(edge));
      const int64_t right = w - 4 > 0 ? w - 4 : 0;
      std::memcpy(D + y * s + right, S + y * s + right, static_cast<size_t>(w - right));
    }
  };
  copyRows(0, 4);
  copySides();

  // Pass B, columns. Its counters depend on the source alone, and a source row is final once
  // pass A has done it (pass A only changes the row below the one it works on). So the column
  // runs are found row by row right behind pass A, while the row is in cache; the trims read
  // the destination, so they are applied afterwards in column order.
  std::vector<ColumnTrim> trims;
  std::vector<int64_t> left(static_cast<size_t>(w > 0 ? w : 0), 0);
  std::vector<int64_t> right(left.size(), 0);
  // Open runs per block of 16 columns from column 4: blocks without dark pixels and without
  // open runs are passed over.
  std::vector<int32_t> open(left.size() / 16 + 2, 0);
  auto scanColumns = [&](int64_t y) {
    const uint8_t* sr = S + y * s;
    for (int64_t x = 4; x < w - 4; ++x) {
      const size_t block = static_cast<size_t>((x - 4) / 16);
      if ((x - 4) % 16 == 0 && x + 16 <= w - 4 && open[block] == 0 &&
          !raster_simd::AnyDark16(sr + x)) {
        x += 15;
        continue;
      }
      if (Dark(sr[x]) && Dark(sr[x + 1])) {
        if (White(sr[x - 1])) {
          if (left[x]++ == 0 && right[x] == 0) ++open[block];
          continue;
        }
        if (White(sr[x + 2])) {
          if (right[x]++ == 0 && left[x] == 0) ++open[block];
          continue;
        }
      }
      if (left[x] == 0 && right[x] == 0) continue;
      if (left[x] > 50 || right[x] > 50) trims.push_back({x, y, left[x], right[x]});
      left[x] = right[x] = 0;
      --open[block];
    }
  };

  // Pass A, rows: tops (up) and bottoms (down) of horizontal runs.
  for (int64_t y = 4; y < h - 4; ++y) {
    uint8_t* sr = S + y * s;
    uint8_t* dr = D + y * s;
    if (w - 4 > 4) std::memcpy(dr + 4, sr + 4, static_cast<size_t>(w - 8));
    int64_t up = 0, down = 0;
    for (int64_t x = 4; x < w - 4; ++x) {
      if (up == 0 && down == 0 && x + 16 <= w - 4 && !raster_simd::AnyDark16(sr + x)) {
        x += 15;
        continue;
      }
      if (Dark(sr[x]) && Dark(sr[x + s])) {
        if (White(sr[x - s])) {
          ++up;
          continue;
        }
        if (White(sr[x + 2 * s])) {
          ++down;
          continue;
        }
      }
      if (up > 50)
        for (int64_t c = x - up; c < x; ++c) dr[c] = dr[c - s];
      if (down > 50)
        for (int64_t c = x - down; c < x; ++c) sr[c + s] = sr[c + 2 * s];
      up = down = 0;
    }
    scanColumns(y);
  }

  std::stable_sort(trims.begin(), trims.end(),
                   [](const ColumnTrim& a, const ColumnTrim& b) { return a.x < b.x; });
  for (const ColumnTrim& t : trims) {
    if (t.left > 50)
      for (int64_t r = t.y - t.left; r < t.y; ++r) D[r * s + t.x] = D[r * s + t.x - 1];
    if (t.right > 50)
      for (int64_t r = t.y - t.right; r < t.y; ++r) D[r * s + t.x + 1] = D[r * s + t.x + 2];
  }

  // The border as pass A left the source: the bottom rows and both side columns.
  copyRows(h - 4 > 4 ? h - 4 : 4, h);
  copySides();
  ZLOG(DEBUG, kFile, "Exit.");
  return true;
}
