#include "pdf_document.h"

#include <mupdf/fitz.h>

#include "logger.h"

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
  fz_try(ctx_) doc_ = fz_open_document(ctx_, path);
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

void PdfDocument::ReleasePage() {
  if (ctx_ && pixmap_) fz_drop_pixmap(ctx_, pixmap_);
  pixmap_ = nullptr;
}
