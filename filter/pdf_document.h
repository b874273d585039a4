// The MuPDF context and document of a job; every MuPDF error becomes a result with its text.
#pragma once

#include <string>

#include "placement.h"

struct fz_context;
struct fz_document;
struct fz_pixmap;

class PdfDocument {
 public:
  PdfDocument() = default;
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Each returns true on success; on failure ErrorCode()/ErrorMessage() tell why.
  bool CreateContext();
  bool RegisterHandlers();
  bool Open(const char* path);
  bool CountPages(int& count);
  // Fixes the render scale and minimum line width, anti-aliasing off.
  void SetRendering(float scale, float minLineWidth);
  // Renders a page in grey without alpha; the page stays valid until ReleasePage.
  bool RenderPage(int index, RenderedPage& page);
  void ReleasePage();

  int ErrorCode() const { return errorCode_; }
  const char* ErrorMessage() const { return errorMessage_.c_str(); }

 private:
  void NoteError();

  fz_context* ctx_ = nullptr;
  fz_document* doc_ = nullptr;
  fz_pixmap* pixmap_ = nullptr;
  int pageCount_ = 0;
  float scale_ = 1.0f;
  int errorCode_ = 0;
  std::string errorMessage_;
};
