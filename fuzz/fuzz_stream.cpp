// zbgdi-decode's job stream parser.
#include <string>
#include <vector>

#include "stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes are copied into a vector for read_stream; any error text is dropped.
  std::vector<uint8_t> bytes(data, data + size);
  zbgdi::Stream stream;
  std::string error;
  zbgdi::read_stream(bytes, stream, error);
  return 0;
}
