// An owned block of bytes of a fixed size.
#pragma once

#include <cstdint>

class CBuff {
 public:
  CBuff() = default;
  ~CBuff() { Release(); }
  CBuff(const CBuff&) = delete;
  CBuff& operator=(const CBuff&) = delete;

  // Allocates n fresh bytes unless n is 0 or already the size; true when storage is held.
  bool SetSize(uint64_t n);
  // Grows to at least n bytes, keeping the current contents; true when storage is held.
  bool Grow(uint64_t n);
  void Release();
  bool IsVaild() const { return data_ != nullptr; }
  uint8_t* GetBuff() const { return data_; }
  uint64_t GetSize() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};
