// The raster corrections applied to a page between placement and JBIG encoding.
#pragma once

#include <cstdint>

#include "cimage.h"
#include "printer_models.h"

// Default path of the hand-written tone-curve override.
inline constexpr const char* kGammaOverridePath = "/tmp/zubo_gamma.conf";

// Nearest-neighbour resampling anchored at the top-left corner into a white image of equal size.
void image_scale(const CImage& src, CImage& dst, uint16_t factor);
// Doubles the width: each source pixel, then the truncated average with its right neighbour.
void image_photo(const CImage& src, CImage& dst);
// Lightens or darkens every level by 100 - density.
void image_density(CImage& image, uint16_t density);
// Maps every level through the override curve, or the built-in curve of the printer type.
void image_gamma(CImage& image, bool high, bool fine, PrinterType type,
                 const char* overridePath = kGammaOverridePath);
// Widens one-pixel dark lines and white gaps to two pixels.
void image_linebold(CImage& image);
// Breaks up the band above the lower edge of wide solid dark areas.
void image_lineburr(CImage& image);
// Trims the edges of long lines at least two pixels thick into dst; false when dst can't be sized.
bool image_cutline(CImage& src, CImage& dst);
// Ordered dither with the 6 x 6 matrix: every pixel becomes 0 or 255.
void image_dither(CImage& image);
// Writes src turned by 180 degrees into dst, which has src's size.
void image_flip_vertical(const CImage& src, CImage& dst);

extern const uint8_t HalfTone_Matrix[36];
extern const uint8_t gamma_FenzLite[256];
extern const uint8_t gamma_FenzPro[256];
extern const uint8_t gamma_FenzFeeder[256];

// Reads the tone-curve override; true with all 256 entries when the file is usable.
bool read_gamma_override(const char* path, uint8_t table[256]);
