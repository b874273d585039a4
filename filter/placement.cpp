#include "placement.h"

#include <algorithm>
#include <cstring>

#include "logger.h"

namespace {
const char kFile[] = "main.cpp";
}

int place_page(PrintParam_t& param, const RenderedPage& page, CImage& raster) {
  const int64_t pw = page.width, ph = page.height, ps = page.stride;
  ZLOG(DEBUG, kFile, "image size, w:%d, h:%d, stride: %d", page.width, page.height, page.stride);
  if (param.PaperWidth == 0 || param.PaperHeight == 0) {
    CupsPaperSize(param, page.width, page.height);
    ZLOG(DEBUG, kFile, "paper info: %s, [%d %d]", param.PaperName, param.PaperWidth,
         param.PaperHeight);
  }
  if (!raster.Set(param.PaperWidth, param.PaperHeight)) {
    ZLOG(ERROR, kFile, "cannot alloc memory for print page's bitmap.");
    return 10;
  }
  const int64_t iw = static_cast<int64_t>(raster.GetWidth());
  const int64_t ih = static_cast<int64_t>(raster.GetHeight());
  const int64_t is = static_cast<int64_t>(raster.GetStride());
  uint8_t* dst = raster.GetBuff();
  // Arithmetic shifts: -3 >> 1 is -2, so an odd overflow is cut from the right (bottom).
  const int64_t x = (pw - iw) >> 1;
  const int64_t y = (ph - ih) >> 1;
  ZLOG(DEBUG, kFile, "dst image size, w:%d, h:%d", static_cast<int>(iw), static_cast<int>(ih));
  ZLOG(DEBUG, kFile, "image offset, x:%d, y:%d", static_cast<int>(x), static_cast<int>(y));

  if (y < 0) {
    const int64_t r = -y;
    const int64_t size = r * is;
    std::memset(dst, 255, static_cast<size_t>(size));
    std::memset(dst + (ih - r) * is, 255, static_cast<size_t>(size));
    ZLOG(DEBUG, kFile, "fill top and bottom, h: %d, size: %d", static_cast<int>(r),
         static_cast<int>(size));
  }
  if (x < 0) {
    const int64_t dw = -x;
    const int64_t dr = is - pw - dw;
    for (int64_t row = 0; row < ih; ++row) {
      uint8_t* line = dst + row * is;
      std::memset(line, 255, static_cast<size_t>(dw));
      std::memset(line + pw + dw, 255, static_cast<size_t>(dr));
    }
    ZLOG(DEBUG, kFile, "fill left and right, dw:%d, dr:%d", static_cast<int>(dw),
         static_cast<int>(dr));
  } else {
    // The row padding is not part of the page; keep it white so later steps see defined bytes.
    for (int64_t row = 0; row < ih; ++row) std::memset(dst + row * is + iw, 255, static_cast<size_t>(is - iw));
  }

  const int64_t cw = std::min(pw, iw), ch = std::min(ph, ih);
  const uint8_t* src = page.pixels + std::max<int64_t>(y, 0) * ps + std::max<int64_t>(x, 0);
  uint8_t* out = dst + std::max<int64_t>(-y, 0) * is + std::max<int64_t>(-x, 0);
  for (int64_t row = 0; row < ch; ++row)
    std::memcpy(out + row * is, src + row * ps, static_cast<size_t>(cw));
  return 0;
}
