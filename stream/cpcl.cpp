/*
 * Builds command bytes in a growable buffer. Every writer goes through Append, which reserves room
 * and copies at the current length. ResetCmd starts a new sequence by setting the length to zero.
 * Each typed writer emits a one-byte tag followed by its value, low byte first.
 */
#include "cpcl.h"

#include <cstring>

bool CPcl::Init(uint64_t size) { return buffer_.SetSize(size); }

bool CPcl::Reserve(uint64_t n) {
  const uint64_t needed = length_ + n;
  if (needed <= buffer_.GetSize()) return true;
  // Grows by doubling from the current size, or from 4096 when empty. A 16-byte buffer that needs
  // 10001 bytes goes 32, 64, ... up to 16384.
  uint64_t capacity = buffer_.GetSize() ? buffer_.GetSize() : 4096;
  while (capacity < needed) capacity *= 2;
  return buffer_.Grow(capacity);
}

void CPcl::Append(const uint8_t* p, uint64_t n) {
  // Empty appends do nothing. When growing fails, the bytes are dropped and length_ is unchanged.
  if (n == 0 || !Reserve(n)) return;
  std::memcpy(buffer_.GetBuff() + length_, p, n);
  length_ += n;
}

void CPcl::SetCmdStrToBuf(const char* s) {
  if (s) Append(reinterpret_cast<const uint8_t*>(s), std::strlen(s));
}

void CPcl::SetCmdStrToBuf(const void* p, uint64_t n) {
  if (p) Append(static_cast<const uint8_t*>(p), n);
}

void CPcl::SetUByteToBuf(uint8_t v) {
  const uint8_t bytes[] = {0xC0, v};
  Append(bytes, sizeof bytes);
}

void CPcl::SetUint16ToBuf(uint16_t v) {
  // 600 = 0x0258 gives C1 58 02.
  const uint8_t bytes[] = {0xC1, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Append(bytes, sizeof bytes);
}

void CPcl::SetUint16xyToBuf(uint16_t x, uint16_t y) {
  const uint8_t bytes[] = {0xD1, static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                           static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8)};
  Append(bytes, sizeof bytes);
}

void CPcl::SetUnit32ToBuf(uint32_t v) {
  const uint8_t bytes[] = {0xC2, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  Append(bytes, sizeof bytes);
}

void CPcl::SetSint16xyToBuf(int16_t x, int16_t y) {
  // The casts keep the two's-complement bits, so -1 is written as FF FF.
  const uint16_t ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
  const uint8_t bytes[] = {0xD3, static_cast<uint8_t>(ux), static_cast<uint8_t>(ux >> 8),
                           static_cast<uint8_t>(uy), static_cast<uint8_t>(uy >> 8)};
  Append(bytes, sizeof bytes);
}

void CPcl::SetParamStrToBuf(const char* s) {
  const size_t length = s ? std::strlen(s) : 0;
  // At most 255 text bytes are written: a 300-character string gives 3 header bytes and 255 text
  // bytes.
  const uint8_t n = static_cast<uint8_t>(length > 255 ? 255 : length);
  const uint8_t head[] = {0xC8, 0xC0, n};
  Append(head, sizeof head);
  if (n) Append(reinterpret_cast<const uint8_t*>(s), n);
}
