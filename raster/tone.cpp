#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "image_ops.h"
#include "logger.h"
#include "simd_scan.h"

namespace {
const char kFile[] = "image.cpp";

// Replaces every pixel of columns 0 ... width - 1 by its table entry. When white stays
// white, blocks of 16 white pixels (most of a page) are passed over.
void ApplyTable(CImage& image, const uint8_t table[256]) {
  const uint64_t w = image.GetWidth(), h = image.GetHeight();
  const bool keepsWhite = table[255] == 255;
  for (uint64_t y = 0; y < h; ++y) {
    uint8_t* row = image.Row(y);
    uint64_t x = 0;
    if (keepsWhite) {
      for (; x + 16 <= w; x += 16) {
        if (raster_simd::AllWhite16(row + x)) continue;
        for (uint64_t i = x; i < x + 16; ++i) row[i] = table[row[i]];
      }
    }
    for (; x < w; ++x) row[x] = table[row[x]];
  }
}

// Parses one comma-terminated value as strtol does; false when it holds no 32-bit number.
bool ParseValue(const std::string& text, long& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtol(start, &end, 10);
  if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  return true;
}
}  // namespace

#define GAMMA_CURVE                                                                         \
  {                                                                                         \
    0, 3, 5, 7, 9, 11, 13, 15, 18, 21, 25, 30, 32, 33, 34, 35,                              \
    40, 41, 42, 42, 44, 45, 46, 48, 50, 51, 52, 53, 54, 55, 56, 57,                         \
    58, 59, 60, 61, 63, 64, 65, 67, 68, 70, 71, 72, 73, 74, 75, 76,                         \
    78, 80, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 92, 93, 94,                         \
    95, 96, 97, 97, 97, 98, 98, 98, 99, 99, 99, 99, 102, 104, 106, 107,                     \
    108, 108, 109, 109, 110, 110, 111, 112, 113, 114, 114, 115, 116, 116, 117, 118,         \
    118, 118, 118, 119, 119, 119, 119, 120, 120, 120, 125, 127, 128, 128, 129, 129,         \
    130, 131, 132, 132, 132, 133, 133, 133, 134, 134, 139, 139, 139, 140, 140, 140,         \
    140, 141, 142, 143, 143, 143, 144, 144, 144, 145, 145, 145, 145, 145, 146, 147,         \
    147, 148, 148, 149, 149, 150, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,         \
    160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 172, 173, 173,         \
    174, 175, 176, 176, 177, 177, 178, 178, 179, 179, 180, 180, 181, 181, 182, 182,         \
    183, 184, 185, 185, 186, 187, 187, 188, 189, 189, 190, 190, 191, 191, 193, 194,         \
    195, 196, 197, 198, 199, 200, 200, 201, 201, 202, 202, 203, 203, 204, 204, 205,         \
    206, 207, 208, 208, 209, 209, 210, 210, 211, 211, 212, 213, 213, 214, 214, 214,         \
    215, 215, 216, 216, 217, 217, 218, 218, 219, 219, 220, 230, 235, 240, 250, 255          \
  }

const uint8_t gamma_FenzLite[256] = GAMMA_CURVE;
const uint8_t gamma_FenzPro[256] = GAMMA_CURVE;
const uint8_t gamma_FenzFeeder[256] = GAMMA_CURVE;

void image_density(CImage& image, uint16_t density) {
  ZLOG(DEBUG, kFile, "entry.");
  const int offset = 100 - static_cast<int>(density);
  ZLOG(DEBUG, kFile, "offset value = %d", offset);
  // The rule, level by level: 255 above white, 0 below black, near white (251 ... 255) kept,
  // every other level moved by the offset. The two common cases run as plain arithmetic.
  const uint64_t w = image.GetWidth(), h = image.GetHeight();
  if (offset <= 0) {
    // Darker: the table is "near white stays, the rest drops by d, stopping at black", a
    // form the compiler turns into wide saturating subtractions.
    const uint8_t d = static_cast<uint8_t>(-offset);
    for (uint64_t y = 0; y < h; ++y) {
      uint8_t* row = image.Row(y);
      for (uint64_t x = 0; x < w; ++x) {
        const uint8_t v = row[x];
        const uint8_t dropped = v > d ? static_cast<uint8_t>(v - d) : 0;
        row[x] = v > 250 ? v : dropped;
      }
    }
  } else if (offset >= 5) {
    // Lighter by 5 or more: every level just rises, stopping at white.
    const uint8_t u = static_cast<uint8_t>(offset);
    for (uint64_t y = 0; y < h; ++y) {
      uint8_t* row = image.Row(y);
      for (uint64_t x = 0; x < w; ++x) {
        const uint8_t v = row[x];
        row[x] = v > 255 - u ? 255 : static_cast<uint8_t>(v + u);
      }
    }
  } else {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
      const int v = i + offset;
      if (v > 255) table[i] = 255;
      else if (v < 0) table[i] = 0;
      else if (i > 250) table[i] = static_cast<uint8_t>(i);
      else table[i] = static_cast<uint8_t>(v);
    }
    ApplyTable(image, table);
  }
  ZLOG(DEBUG, kFile, "exit.");
}

// The file: spaces removed from every line, values each ended by a comma, the first 256 used.
bool read_gamma_override(const char* path, uint8_t table[256]) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return false;
  ZLOG(DEBUG, kFile, "use gamma zubo_gamma.conf");
  int count = 0;
  std::string line;
  while (std::getline(file, line)) {
    std::string text;
    text.reserve(line.size());
    for (char c : line)
      if (c != ' ') text += c;
    size_t start = 0;
    for (size_t comma = text.find(',', start); comma != std::string::npos;
         start = comma + 1, comma = text.find(',', start)) {
      long value = 0;
      // A value that is no number makes the whole file unusable.
      if (!ParseValue(text.substr(start, comma - start), value)) return false;
      if (count <= 255) table[count++] = static_cast<uint8_t>(value & 0xFF);
    }
  }
  return count >= 256;
}

void image_gamma(CImage& image, bool high, bool fine, PrinterType type, const char* overridePath) {
  ZLOG(DEBUG, kFile, "entry. high: %d, fine: %d", high ? 1 : 0, fine ? 1 : 0);
  uint8_t table[256] = {};
  if (!overridePath || !read_gamma_override(overridePath, table)) {
    const uint8_t* curve = gamma_FenzLite;
    const char* name = "gamma_FenzLite";
    if (type == FenzPro) {
      curve = gamma_FenzPro;
      name = "gamma_FenzPro";
    } else if (type == FenzFeeder) {
      curve = gamma_FenzFeeder;
      name = "gamma_FenzFeeder";
    }
    ZLOG(DEBUG, kFile, "use gamma %s", name);
    std::memcpy(table, curve, 256);
  }
  ApplyTable(image, table);
  ZLOG(DEBUG, kFile, "exit.");
}
