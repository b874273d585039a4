/*
 * Mixes a grey watermark into a page raster, centred on it. alpha is the page's percentage share
 * of each mixed pixel, and the two weights are tabulated once per call.
 */
#include "watermark_blend.h"

#include <algorithm>

#include "logger.h"

namespace {
const char kFile[] = "main.cpp";
}

void blend_watermark(CImage& page, const Water::CWaterImage& mark, int32_t alpha) {
  const int64_t ww = mark.GetWidth(), wh = mark.GetHeight(), ws = mark.GetStride();
  const int64_t iw = static_cast<int64_t>(page.GetWidth());
  const int64_t ih = static_cast<int64_t>(page.GetHeight());
  const int64_t is = static_cast<int64_t>(page.GetStride());
  ZLOG(DEBUG, kFile, "watermark image size: %d %d", static_cast<int>(ww), static_cast<int>(wh));
  // A positive offset skips into the larger mark, a negative one into the page, so only the
  // overlapping bw x bh block is touched.
  const int64_t ox = (ww - iw) >> 1, oy = (wh - ih) >> 1;
  ZLOG(DEBUG, kFile, "watermark offset: %d %d", static_cast<int>(ox), static_cast<int>(oy));
  if (!mark.GetBuff() || !page.GetBuff()) return;
  const int64_t bw = std::min(ww, iw), bh = std::min(wh, ih);
  // Alpha outside 0 ... 100 would push the weights out of range.
  const int32_t a = std::clamp<int32_t>(alpha, 0, 100);
  // A and B sum to at most 256: at alpha 50 both are 128, and at 30 they are 76 and 179.
  const uint32_t A = static_cast<uint32_t>(a * 256 / 100);
  const uint32_t B = static_cast<uint32_t>((100 - a) * 256 / 100);
  // The blended value of every (page, mark) pair is fixed per job: one table of weights each.
  uint32_t pageWeight[256], markWeight[256];
  for (uint32_t v = 0; v < 256; ++v) {
    pageWeight[v] = v * A;
    markWeight[v] = v * B;
  }
  const uint8_t* m0 = mark.GetBuff() + std::max<int64_t>(oy, 0) * ws + std::max<int64_t>(ox, 0);
  uint8_t* p0 = page.GetBuff() + std::max<int64_t>(-oy, 0) * is + std::max<int64_t>(-ox, 0);
  for (int64_t y = 0; y < bh; ++y) {
    const uint8_t* m = m0 + y * ws;
    uint8_t* p = p0 + y * is;
    for (int64_t x = 0; x < bw; ++x) {
      // Black page pixels and white mark pixels are left as they are.
      if (p[x] == 0 || m[x] == 255) continue;
      // A white page pixel under a black mark at alpha 50 gives (255 * 128 + 0) >> 8 = 127.
      p[x] = static_cast<uint8_t>(std::min<uint32_t>(255, (pageWeight[p[x]] + markWeight[m[x]]) >> 8));
    }
  }
}
