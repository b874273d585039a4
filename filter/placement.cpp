/*
 * Centres a rendered grey page on the paper raster. prepare_placement sizes the raster to the
 * paper, choosing the paper from the first page when none is set. It then paints every margin and
 * the row padding white, and fills a plan saying which rendered rows and columns land where.
 * place_page copies that rectangle; RenderPlaced reuses the same plan, so both ways of drawing
 * give the same pixels.
 */
#include "placement.h"

#include <algorithm>
#include <cstring>

#include "logger.h"

namespace {
const char kFile[] = "main.cpp";
}

int prepare_placement(PrintParam_t& param, int width, int height, int stride, CImage& raster,
                      PlacementPlan& plan) {
  const int64_t pw = width, ph = height;
  // The stride argument is used only in this log line.
  ZLOG(DEBUG, kFile, "image size, w:%d, h:%d, stride: %d", width, height, stride);
  // The paper is derived from this page's size only while it is unset, so later pages of the job
  // keep the first page's paper and raster size.
  if (param.PaperWidth == 0 || param.PaperHeight == 0) {
    CupsPaperSize(param, width, height);
    ZLOG(DEBUG, kFile, "paper info: %s, [%d %d]", param.PaperName, param.PaperWidth,
         param.PaperHeight);
  }
  // Set runs for every page; on failure 10 is returned and the plan is left untouched.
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
  // A positive offset means the page overflows and is where the crop starts in it; a negative one
  // is the margin before it. On A4 (4768 x 6824), a 4760 x 6736 page gives x = -4 and y = -44.
  const int64_t y = (ph - ih) >> 1;
  ZLOG(DEBUG, kFile, "dst image size, w:%d, h:%d", static_cast<int>(iw), static_cast<int>(ih));
  ZLOG(DEBUG, kFile, "image offset, x:%d, y:%d", static_cast<int>(x), static_cast<int>(y));

  // Each band covers -y whole rows, padding included. With a shortfall of 3 rows, y = -2, so the
  // bottom band overlaps the page's last row; the copy that follows overwrites it.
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
    // dr runs from the page's right edge to the end of the stride, covering the right margin and
    // the padding. A 4765-wide page gives dw 2 and dr 4864 - 4765 - 2 = 97.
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

  // The fields are, in order, srcRow, srcCol, dstRow, dstCol. Positive offsets crop the source,
  // negative ones shift the destination, and the copied block is never larger than the raster.
  plan = {std::max<int64_t>(y, 0), std::max<int64_t>(x, 0), std::max<int64_t>(-y, 0),
          std::max<int64_t>(-x, 0), std::min(pw, iw), std::min(ph, ih)};
  return 0;
}

int place_page(PrintParam_t& param, const RenderedPage& page, CImage& raster) {
  PlacementPlan plan{};
  const int result = prepare_placement(param, page.width, page.height, page.stride, raster, plan);
  if (result != 0) return result;
  const int64_t is = static_cast<int64_t>(raster.GetStride());
  // Source rows are stepped by the page's own stride, which may be wider than its width.
  const uint8_t* src = page.pixels + plan.srcRow * page.stride + plan.srcCol;
  uint8_t* out = raster.GetBuff() + plan.dstRow * is + plan.dstCol;
  for (int64_t row = 0; row < plan.ch; ++row)
    std::memcpy(out + row * is, src + row * page.stride, static_cast<size_t>(plan.cw));
  return 0;
}
