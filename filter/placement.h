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

// Where the part of a rendered page that lands on the paper goes: ch rows of cw pixels from
// rendered row srcRow, column srcCol, to raster row dstRow, column dstCol.
struct PlacementPlan {
  int64_t srcRow, srcCol, dstRow, dstCol, cw, ch;
};

// Chooses the paper on the first page, sizes the raster, fills the margins white and says
// where the page goes; 0, or 10 when the raster can't be had.
int prepare_placement(PrintParam_t& param, int width, int height, int stride, CImage& raster,
                      PlacementPlan& plan);
// prepare_placement, then the copy of a whole rendered page.
int place_page(PrintParam_t& param, const RenderedPage& page, CImage& raster);
