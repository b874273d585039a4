// The PPD and the options string: input = PPD text, a NUL byte, options string.
#include <cstdlib>
#include <cstring>
#include <string>

#include "memfd_file.h"
#include "print_param.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemFile ppd;
  // The first NUL byte splits the input; without one, all of it is PPD text and the options are
  // empty.
  const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
  const size_t ppdSize = split ? static_cast<size_t>(split - data) : size;
  const std::string options = split ? std::string(reinterpret_cast<const char*>(split + 1),
                                                  size - ppdSize - 1)
                                    : std::string();
  // The parser finds the PPD through this variable, pointed at the memory file.
  setenv("PPD", ppd.Set(data, ppdSize).c_str(), 1);
  // Six arguments, with the options string as the sixth.
  std::string a0 = "q", a1 = "1", a2 = "u", a3 = "t", a4 = "1", a5 = options.c_str();
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data()};
  PrintParam_t param;
  // The paper size is worked out only when the options parse returns 0, using a 4000 x 6000 page.
  if (CupsParms(param, 6, argv) == 0) CupsPaperSize(param, 4000, 6000);
  return 0;
}
