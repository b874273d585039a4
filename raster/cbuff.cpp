/*
 * SetSize swaps in a fresh uninitialized block of exactly n bytes, Grow copies the old bytes into
 * a larger block, and Release frees it and zeroes the size.
 */
#include "cbuff.h"

#include <cstring>
#include <new>

bool CBuff::SetSize(uint64_t n) {
  if (n == 0 || n == size_) return IsVaild();
  Release();
  data_ = new (std::nothrow) uint8_t[n];
  size_ = data_ ? n : 0;
  return IsVaild();
}

bool CBuff::Grow(uint64_t n) {
  if (n <= size_) return IsVaild();
  uint8_t* grown = new (std::nothrow) uint8_t[n];
  if (!grown) return false;
  if (data_) std::memcpy(grown, data_, size_);
  delete[] data_;
  data_ = grown;
  size_ = n;
  return true;
}

void CBuff::Release() {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
}
