// Writes a decoded page (rows of packed bits, 1 = black) as PBM or PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zbgdi {
bool write_pbm(const std::string& path, uint64_t width, uint64_t height,
               const std::vector<uint8_t>& bitmap);
bool write_png(const std::string& path, uint64_t width, uint64_t height,
               const std::vector<uint8_t>& bitmap);
}  // namespace zbgdi
