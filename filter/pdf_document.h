// The MuPDF context and document of a job; every MuPDF error becomes a result with its text.
#pragma once

#include <string>

#include "placement.h"

#include "cimage.h"
#include "print_param.h"

struct fz_context;
struct fz_document;
struct fz_pixmap;
struct fz_page;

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
  // Renders a whole page into one grey pixmap without alpha; valid until ReleasePage.
  bool RenderPage(int index, RenderedPage& page);
  void ReleasePage();
  // Renders a page and places it on the paper raster, with the same pixels as RenderPage and
  // place_page but without a pixmap allocated per page; 0, 9 (render error) or 10.
  int RenderPlaced(int index, PrintParam_t& param, CImage& raster);

  int ErrorCode() const { return errorCode_; }
  const char* ErrorMessage() const { return errorMessage_.c_str(); }

 private:
  void NoteError();
  struct DeviceBox {
    int x0, y0, x1, y1;
  };
  // Renders the page into rows of `stride` bytes that hold the given device box.
  bool Draw(fz_page* page, const DeviceBox& box, uint8_t* samples, int64_t stride);

  fz_context* ctx_ = nullptr;
  fz_document* doc_ = nullptr;
  fz_pixmap* pixmap_ = nullptr;
  int pageCount_ = 0;
  float scale_ = 1.0f;
  CBuff renderBuffer_;  // a whole page larger than the paper, kept from page to page
  int errorCode_ = 0;
  std::string errorMessage_;
};
