// The page raster: 8-bit grey, 0 black to 255 white, rows of a stride rounded up to 256 bytes.
#pragma once

#include <cstdint>

#include "cbuff.h"

class CImage {
 public:
  CImage() = default;
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // The stride of a row of the given width: the width rounded up to a multiple of 256.
  static uint64_t StrideFor(uint64_t width) { return (width + 255) & ~uint64_t{255}; }

  // Sizes the raster; the storage (and its bytes) stays when the byte size does not change.
  bool Set(uint64_t width, uint64_t height);
  uint8_t* GetBuff() const { return storage_.GetBuff(); }
  uint64_t GetWidth() const { return width_; }
  uint64_t GetHeight() const { return height_; }
  uint64_t GetStride() const { return stride_; }
  uint8_t* Row(uint64_t y) const { return storage_.GetBuff() + y * stride_; }

 private:
  CBuff storage_;
  uint64_t width_ = 0;
  uint64_t height_ = 0;
  uint64_t stride_ = 0;
};
