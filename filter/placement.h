// Centres a rendered page on the paper raster: white margins, or the overflow cut evenly.
#pragma once

#include <cstdint>

#include "cimage.h"
#include "print_param.h"

// The rendered page: grey bytes, rows of `stride` bytes.
struct RenderedPage {
  const uint8_t* pixels;
  int width;
  int height;
  int stride;
};

// Chooses the paper on the first page, sizes the raster and places the page; 0, or 10 when
// the raster can't be had.
int place_page(PrintParam_t& param, const RenderedPage& page, CImage& raster);
