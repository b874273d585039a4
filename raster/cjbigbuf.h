// The JBIG data of one page: a capacity and the count of encoded bytes written into it.
#pragma once

#include <cstdint>

#include "cbuff.h"

class CJbigBuf {
 public:
  CJbigBuf() = default;
  CJbigBuf(const CJbigBuf&) = delete;
  CJbigBuf& operator=(const CJbigBuf&) = delete;

  // Empties the buffer and gives it a capacity of n bytes (kept when unchanged).
  bool SetBuff(uint64_t n) {
    jbgSize_ = 0;
    return storage_.SetSize(n);
  }
  // Appends bytes, growing the capacity when they would not fit; false when memory runs out.
  bool Append(const uint8_t* data, uint64_t length);
  uint8_t* GetBuff() const { return storage_.GetBuff(); }
  uint64_t GetSize() const { return storage_.GetSize(); }
  uint64_t GetJbgSize() const { return jbgSize_; }
  void AddJbgSize(uint64_t length) { jbgSize_ += length; }

 private:
  CBuff storage_;
  uint64_t jbgSize_ = 0;
};
