// JBIG (T.82) encoding of a dithered page with JBIG-KIT.
#pragma once

#include <cstddef>

#include "cimage.h"
#include "cjbigbuf.h"

inline constexpr uint64_t kJbigBufferSize = 4194304;

// Packs the page (stride pixels wide, 126 and below black) and encodes it; 0, or -1 without memory.
int bmp_jbg(const CImage& page, CJbigBuf& out);
// JBIG-KIT's output callback: appends to the CJbigBuf behind the opaque pointer.
void output_bie(unsigned char* bytes, size_t length, void* opaque);
// Packs one row of grey pixels into bits, 1 for black; only whole bytes covering width pixels.
void pack_row(const uint8_t* src, uint64_t width, uint8_t* dst);
