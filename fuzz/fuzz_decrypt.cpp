// Cipher texts.
#include <string>

#include "cipher.h"

// The input's length is passed along, so zero bytes stay part of the cipher text; the result is
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string plain;
  cipher::decrypt(std::string(reinterpret_cast<const char*>(data), size), plain);
  return 0;
}
