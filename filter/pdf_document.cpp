#include "pdf_document.h"

#include <mupdf/fitz.h>

#include <cstring>

#include "logger.h"
#include "stage_timer.h"

namespace {
const char kFile[] = "main.cpp";
// The resource store of the renderer is capped at 256 MiB.
const size_t kStoreLimit = 268435456;

// MuPDF's own messages go to the log, not to standard error.
void Warning(void*, const char* message) { ZLOG(WARN, kFile, "mupdf: %s", message); }
void Error(void*, const char* message) { ZLOG(ERROR, kFile, "mupdf: %s", message); }
}  // namespace

PdfDocument::~PdfDocument() {
  if (!ctx_) return;
  ReleasePage();
  fz_drop_document(ctx_, doc_);
  fz_drop_context(ctx_);
}

void PdfDocument::NoteError() {
  errorCode_ = fz_caught(ctx_);
  errorMessage_ = fz_caught_message(ctx_);
}

bool PdfDocument::CreateContext() {
  ctx_ = fz_new_context(nullptr, nullptr, kStoreLimit);
  if (!ctx_) {
    errorCode_ = -1;
    errorMessage_ = "cannot create context (out of memory or version mismatch)";
    return false;
  }
  fz_set_warning_callback(ctx_, Warning, nullptr);
  fz_set_error_callback(ctx_, Error, nullptr);
  return true;
}

bool PdfDocument::RegisterHandlers() {
  fz_try(ctx_) fz_register_document_handlers(ctx_);
  fz_catch(ctx_) {
    NoteError();
    return false;
  }
  return true;
}

bool PdfDocument::Open(const char* path) {
  // Results land in members, not in locals that the error jump could clobber.
  fz_try(ctx_) {
    doc_ = fz_open_document(ctx_, path);
    // A document locked by a user password would print as blank pages: refuse it instead.
    // One with an owner password only opens with the empty user password.
    if (fz_needs_password(ctx_, doc_) && !fz_authenticate_password(ctx_, doc_, ""))
      fz_throw(ctx_, FZ_ERROR_GENERIC, "document is encrypted and needs a password");
  }
  fz_catch(ctx_) {
    NoteError();
    return false;
  }
  return true;
}

bool PdfDocument::CountPages(int& count) {
  fz_try(ctx_) pageCount_ = fz_count_pages(ctx_, doc_);
  fz_catch(ctx_) {
    NoteError();
    return false;
  }
  count = pageCount_;
  return true;
}

void PdfDocument::SetRendering(float scale, float minLineWidth) {
  scale_ = scale;
  fz_set_graphics_min_line_width(ctx_, minLineWidth);
  fz_set_aa_level(ctx_, 0);
}

bool PdfDocument::RenderPage(int index, RenderedPage& page) {
  ReleasePage();
  const fz_matrix matrix = fz_scale(scale_, scale_);
  fz_try(ctx_) pixmap_ = fz_new_pixmap_from_page_number(ctx_, doc_, index, matrix,
                                                        fz_device_gray(ctx_), 0);
  fz_catch(ctx_) {
    NoteError();
    return false;
  }
  page = {fz_pixmap_samples(ctx_, pixmap_), fz_pixmap_width(ctx_, pixmap_),
          fz_pixmap_height(ctx_, pixmap_), static_cast<int>(fz_pixmap_stride(ctx_, pixmap_))};
  return true;
}

// Every page is rendered exactly as a pixmap of its own would be: one that fits on the paper
// straight into the page raster, a larger one into a buffer kept from page to page. Only a
// page above this many pixels (a poster) is rendered just where it lands on the paper.
static const int64_t kWholePageLimit = 134217728;

int PdfDocument::RenderPlaced(int index, PrintParam_t& param, CImage& raster) {
  fz_page* volatile page = nullptr;
  fz_irect bbox{};
  const fz_matrix ctm = fz_scale(scale_, scale_);
  // The page box of a whole-page pixmap: the page bounds, transformed and rounded.
  fz_try(ctx_) {
    page = fz_load_page(ctx_, doc_, index);
    bbox = fz_round_rect(fz_transform_rect(fz_bound_page(ctx_, page), ctm));
  }
  fz_catch(ctx_) {
    NoteError();
    fz_drop_page(ctx_, page);
    return 9;
  }
  const int width = bbox.x1 - bbox.x0, height = bbox.y1 - bbox.y0;
  PlacementPlan plan{};
  int result = prepare_placement(param, width, height, width, raster, plan);
  if (result == 0) {
    const int64_t pixels = static_cast<int64_t>(width) * height;
    const int64_t is = static_cast<int64_t>(raster.GetStride());
    const DeviceBox whole = {bbox.x0, bbox.y0, bbox.x1, bbox.y1};
    uint8_t* target = raster.GetBuff() + plan.dstRow * is + plan.dstCol;
    if (pixels == 0) {
      // Nothing to draw: the raster is all margin.
    } else if (plan.cw == width && plan.ch == height) {
      // The whole page fits on the paper: draw it straight into its place in the raster.
      if (!Draw(page, whole, target, is)) result = 9;
    } else if (pixels <= kWholePageLimit) {
      // Larger than the paper: draw it whole (the clipping at the page's edges decides
      // pixels), then keep the part that lands on the paper.
      if (!renderBuffer_.Grow(static_cast<uint64_t>(pixels))) {
        result = 10;
      } else if (!Draw(page, whole, renderBuffer_.GetBuff(), width)) {
        result = 9;
      } else {
        ZSTAGE("placement");
        const uint8_t* src = renderBuffer_.GetBuff() + plan.srcRow * width + plan.srcCol;
        for (int64_t row = 0; row < plan.ch; ++row)
          std::memcpy(target + row * is, src + row * width, static_cast<size_t>(plan.cw));
      }
    } else {
      // A poster-sized page: only the part that lands on the paper is drawn.
      const DeviceBox part = {bbox.x0 + static_cast<int>(plan.srcCol), bbox.y0 + static_cast<int>(plan.srcRow),
                              bbox.x0 + static_cast<int>(plan.srcCol + plan.cw),
                              bbox.y0 + static_cast<int>(plan.srcRow + plan.ch)};
      if (!Draw(page, part, target, is)) result = 9;
    }
  }
  fz_drop_page(ctx_, page);
  return result;
}

bool PdfDocument::Draw(fz_page* page, const DeviceBox& box, uint8_t* samples, int64_t stride) {
  ZSTAGE("render");
  fz_pixmap* volatile pix = nullptr;
  fz_device* volatile dev = nullptr;
  fz_try(ctx_) {
    // A pixmap that views the given rows: placed at the box in device space, so that the
    // draw device clips where a pixmap of the page's own would.
    pix = fz_new_pixmap_with_data(ctx_, fz_device_gray(ctx_), box.x1 - box.x0, box.y1 - box.y0,
                                  nullptr, 0, static_cast<int>(stride), samples);
    pix->x = box.x0;
    pix->y = box.y0;
    fz_clear_pixmap_with_value(ctx_, pix, 0xFF);
    dev = fz_new_draw_device(ctx_, fz_scale(scale_, scale_), pix);
    fz_run_page(ctx_, page, dev, fz_identity, nullptr);
    fz_close_device(ctx_, dev);
  }
  fz_always(ctx_) {
    fz_drop_device(ctx_, dev);
    fz_drop_pixmap(ctx_, pix);
  }
  fz_catch(ctx_) {
    NoteError();
    return false;
  }
  return true;
}

void PdfDocument::ReleasePage() {
  if (ctx_ && pixmap_) fz_drop_pixmap(ctx_, pixmap_);
  pixmap_ = nullptr;
}
