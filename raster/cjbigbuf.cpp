/*
 * Appends encoded bytes after those counted so far, doubling capacity from the current size, or
 * from 4096 when empty, until they fit.
 */
#include "cjbigbuf.h"

#include <cstring>

bool CJbigBuf::Append(const uint8_t* data, uint64_t length) {
  if (length == 0) return true;
  uint64_t needed = jbgSize_ + length;
  if (needed > storage_.GetSize()) {
    uint64_t capacity = storage_.GetSize() ? storage_.GetSize() : 4096;
    while (capacity < needed) capacity *= 2;
    if (!storage_.Grow(capacity)) return false;
  }
  std::memcpy(storage_.GetBuff() + jbgSize_, data, length);
  AddJbgSize(length);
  return true;
}
