// The tone-curve override file.
#include "image_ops.h"
#include "memfd_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One memory file, reused across runs, holds each input and gives the reader its path.
  static MemFile file;
  uint8_t table[256];
  read_gamma_override(file.Set(data, size).c_str(), table);
  return 0;
}
