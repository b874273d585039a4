// The watermark settings file.
#include <string>

#include "watermark.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Water::CWatermark watermark;
  // ws2s is exercised only on the text of a settings file that parsed.
  if (watermark.parse(std::string(reinterpret_cast<const char*>(data), size)))
    (void)watermark.ws2s(watermark.text());
  return 0;
}
