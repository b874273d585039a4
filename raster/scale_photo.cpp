/*
 * Resamples 8-bit grey images. image_scale shrinks to factor percent of each side (never beyond
 * the source size) by nearest-neighbour lookup through per-axis index tables, and writes rows at
 * the source's stride. image_photo doubles each row's width: every source pixel is followed by the
 * mean of it and its right neighbour.
 */
#include <algorithm>
#include <vector>

#include "image_ops.h"
#include "logger.h"

namespace {
const char kFile[] = "image.cpp";

// Source index for every output index: trunc(i * ratio + 0.5) in single precision.
std::vector<int32_t> IndexTable(uint64_t count, float ratio) {
  std::vector<int32_t> table(count);
  for (uint64_t i = 0; i < count; ++i)
    table[i] = static_cast<int32_t>(static_cast<float>(i) * ratio + 0.5f);
  return table;
}
}  // namespace

void image_scale(const CImage& src, CImage& dst, uint16_t factor) {
  ZLOG(DEBUG, kFile, "entry.");
  const uint64_t w = src.GetWidth(), h = src.GetHeight(), stride = src.GetStride();
  // A factor over 100 is capped at the source size, and the ratio below 1 then repeats source
  // pixels; factor 200 on width 10 gives outW 10 and indices 0, 1, 1, 2, 2, and so on.
  const uint64_t outW = std::min<uint64_t>(factor * w / 100, w);
  const uint64_t outH = std::min<uint64_t>(factor * h / 100, h);
  if (factor != 0 && outW != 0 && outH != 0 && dst.GetBuff()) {
    const float ratio = 100.0f / static_cast<float>(factor);
    const std::vector<int32_t> cols = IndexTable(outW, ratio);
    const std::vector<int32_t> rows = IndexTable(outH, ratio);
    const uint8_t* in = src.GetBuff();
    uint8_t* out = dst.GetBuff();
    for (uint64_t y = 0; y < outH; ++y) {
      const uint8_t* s = in + static_cast<uint64_t>(rows[y]) * stride;
      uint8_t* d = out + y * stride;
      for (uint64_t x = 0; x < outW; ++x) d[x] = s[cols[x]];
    }
  }
  ZLOG(DEBUG, kFile, "exit.");
}

void image_photo(const CImage& src, CImage& dst) {
  ZLOG(DEBUG, kFile, "entry.");
  const uint64_t w = src.GetWidth(), h = src.GetHeight();
  const uint64_t ss = src.GetStride(), ds = dst.GetStride();
  const uint8_t* in = src.GetBuff();
  uint8_t* out = dst.GetBuff();
  if (w != 0 && in && out) {
    for (uint64_t y = 0; y < h; ++y) {
      const uint8_t* s = in + y * ss;
      uint8_t* d = out + y * ds;
      for (uint64_t x = 0; x + 1 < w; ++x) {
        d[2 * x] = s[x];
        // Each value is halved before the sum so it cannot pass 255; 255 and 255 give 127 + 127 =
        // 254.
        d[2 * x + 1] = static_cast<uint8_t>((s[x] >> 1) + (s[x + 1] >> 1));
      }
      // The last pixel's neighbour is the byte after the row (padding, or the next row);
      // after the very last row nothing follows, so the pixel itself stands in.
      const bool lastByteOfStorage = (y + 1 == h) && (w == ss);
      const uint8_t next = lastByteOfStorage ? s[w - 1] : s[w];
      d[2 * (w - 1)] = s[w - 1];
      d[2 * (w - 1) + 1] = static_cast<uint8_t>((s[w - 1] >> 1) + (next >> 1));
    }
  }
  ZLOG(DEBUG, kFile, "exit.");
}
