/*
 * Saves a decoded one-bit page, stored as rows of (width + 7) / 8 bytes, as a raw PBM or as a PNG
 * assembled by hand, with zlib supplying the deflate compression and the chunk CRCs.
 */
#include "image_writer.h"

#include <zlib.h>

#include <fstream>

namespace zbgdi {
namespace {
void Be32(std::string& out, uint32_t v) {
  // Appends v most significant byte first, as PNG requires for chunk lengths, image sizes and
  // CRCs.
  for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  // The CRC covers the four-byte type and the data, but not the length written before them.
  std::string body = std::string(type, 4) + data;
  png += body;
  Be32(png, static_cast<uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
}  // namespace

bool write_pbm(const std::string& path, uint64_t width, uint64_t height,
               const std::vector<uint8_t>& bitmap) {
  std::ofstream out(path, std::ios::binary);
  // Raw PBM (P4) uses 1 for black and pads rows to whole bytes, the same layout as the bitmap, so
  // the bytes go out unchanged.
  out << "P4\n" << width << " " << height << "\n";
  out.write(reinterpret_cast<const char*>(bitmap.data()), static_cast<std::streamsize>(bitmap.size()));
  return static_cast<bool>(out);
}

// One-bit grey PNG: PNG's 1 is white, the bitmap's 1 is black, so every byte is inverted.
bool write_png(const std::string& path, uint64_t width, uint64_t height,
               const std::vector<uint8_t>& bitmap) {
  const uint64_t rowBytes = (width + 7) / 8;
  std::string raw;
  raw.reserve((rowBytes + 1) * height);
  for (uint64_t y = 0; y < height; ++y) {
    // Every PNG scanline starts with a filter-type byte, where 0 means no filter; for width 10,
    // each row is 1 + 2 = 3 bytes, and the bitmap must hold rowBytes * height bytes.
    raw += '\0';
    for (uint64_t i = 0; i < rowBytes; ++i)
      raw += static_cast<char>(~bitmap[y * rowBytes + i]);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return false;
  packed.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Be32(header, static_cast<uint32_t>(width));
  Be32(header, static_cast<uint32_t>(height));
  header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}
}  // namespace zbgdi
