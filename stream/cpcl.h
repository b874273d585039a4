// The per-job command buffer: PJL lines and PCL XL bytes of one command sequence at a time.
#pragma once

#include <cstdint>

#include "cbuff.h"
#include "print_param.h"

// Secure print is on for this job: set while the job header is built, read by the output sink.
extern bool encryptprint;

class CPcl {
 public:
  CPcl() = default;
  virtual ~CPcl() = default;
  CPcl(const CPcl&) = delete;
  CPcl& operator=(const CPcl&) = delete;

  bool Init(uint64_t size);
  void ResetCmd() { length_ = 0; }
  const uint8_t* GetCmdBuff() const { return buffer_.GetBuff(); }
  uint64_t GetCmdSize() const { return length_; }

  // Primitives; every multi-byte value goes low byte first. A sequence that outgrows the
  // buffer grows it: nothing is ever written past its end.
  void SetCmdStrToBuf(const char* s);
  void SetCmdStrToBuf(const void* p, uint64_t n);
  void SetUByteToBuf(uint8_t v);
  void SetUint16ToBuf(uint16_t v);
  void SetUint16xyToBuf(uint16_t x, uint16_t y);
  void SetUnit32ToBuf(uint32_t v);
  void SetSint16xyToBuf(int16_t x, int16_t y);
  void SetParamStrToBuf(const char* s);

  // Job framing.
  void JobStart(const PrintParam_t& param);
  void JobEnd();
  // Page framing.
  void PageStart(const PrintParam_t& param, int64_t side, int64_t count);
  void JbigBegin(int64_t width, int64_t height, const uint8_t* data, uint64_t size);
  void JbigBlock(uint64_t size);
  void JbigEnd();
  void PageEnd(const PrintParam_t& param);

 private:
  // Room for n more bytes; false only when memory runs out (the append is then dropped).
  bool Reserve(uint64_t n);
  void Append(const uint8_t* p, uint64_t n);

  CBuff buffer_;
  uint64_t length_ = 0;
};
