// Sixteen-pixel tests for the fast paths of the raster loops: most of a page is white, and a
// block that holds no dark (or no non-white) pixel can be passed over in one step.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster_simd {

// True when any of the 16 bytes at p is 19 or less (dark).
inline bool AnyDark16(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i dark = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(19)), v);
  return _mm_movemask_epi8(dark) != 0;
#else
  for (int i = 0; i < 16; ++i)
    if (p[i] <= 19) return true;
  return false;
#endif
}

// True when all 16 bytes at p are 255.
inline bool AllWhite16(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))) == 0xFFFF;
#else
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  return (a & b) == ~uint64_t{0};
#endif
}

// Writes the 16 bytes at src to dst in reverse order.
inline void Reverse16(const uint8_t* src, uint8_t* dst) {
#if defined(__SSE2__)
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // bytes within words
  v = _mm_shufflelo_epi16(v, 0x1B);                                // words within halves
  v = _mm_shufflehi_epi16(v, 0x1B);
  v = _mm_shuffle_epi32(v, 0x4E);                                  // the two halves
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
#else
  for (int i = 0; i < 16; ++i) dst[15 - i] = src[i];
#endif
}

}  // namespace raster_simd
