#include <algorithm>
#include <vector>

#include "image_ops.h"
#include "logger.h"
#include "simd_scan.h"

namespace {
const char kFile[] = "image.cpp";
}

// Thresholds 3 + 7k, the largest in the middle so that dots grow from the cell centre.
const uint8_t HalfTone_Matrix[36] = {
    24, 80,  136, 129, 73,  17,   //
    31, 164, 220, 213, 157, 66,   //
    87, 171, 248, 241, 206, 122,  //
    94, 178, 227, 234, 199, 115,  //
    38, 143, 185, 192, 150, 59,   //
    3,  45,  101, 108, 52,  10,   //
};

void image_dither(CImage& image) {
  ZLOG(DEBUG, kFile, "entry.");
  const uint64_t w = image.GetWidth(), h = image.GetHeight();
  // Six threshold rows as wide as the image, so the inner loop is a plain compare.
  std::vector<uint8_t> thresholds(6 * w);
  for (uint64_t r = 0; r < 6; ++r)
    for (uint64_t x = 0; x < w; ++x) thresholds[r * w + x] = HalfTone_Matrix[6 * r + x % 6];
  for (uint64_t y = 0; y < h; ++y) {
    uint8_t* row = image.Row(y);
    const uint8_t* t = thresholds.data() + (y % 6) * w;
    for (uint64_t x = 0; x < w; ++x) row[x] = row[x] >= t[x] ? 255 : 0;
  }
  ZLOG(DEBUG, kFile, "exit.");
}

void image_flip_vertical(const CImage& src, CImage& dst) {
  ZLOG(DEBUG, kFile, "entry.");
  const uint64_t w = src.GetWidth(), h = src.GetHeight(), stride = src.GetStride();
  const uint8_t* in = src.GetBuff();
  uint8_t* out = dst.GetBuff();
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* s = in + y * stride;
    uint8_t* d = out + (h - 1 - y) * stride;
    uint64_t x = 0;
    for (; x + 16 <= w; x += 16) raster_simd::Reverse16(s + x, d + (w - x - 16));
    for (; x < w; ++x) d[w - 1 - x] = s[x];
  }
  ZLOG(DEBUG, kFile, "exit.");
}
