// The credential store files, and what the job header makes of their values.
#include <map>
#include <string>

#include "cipher.h"
#include "memfd_file.h"
#include "store_file.h"
#include "userid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemFile file;
  std::map<std::string, std::string> values;
  if (!cipher::read_store(file.Set(data, size), values)) return 0;
  for (const auto& [key, value] : values) {
    std::string plain;
    cipher::decrypt(value, plain);
    int64_t number = 0;
    userid::decrypt_number(value, number);
  }
  return 0;
}
