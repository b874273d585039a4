/*
 * Sizes the raster; CBuff keeps the storage when stride times height is unchanged.
 */
#include "cimage.h"

bool CImage::Set(uint64_t width, uint64_t height) {
  if (width == width_ && height == height_) return storage_.IsVaild();
  width_ = width;
  height_ = height;
  stride_ = StrideFor(width);
  return storage_.SetSize(stride_ * height_);
}
