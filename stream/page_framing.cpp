/*
 * Writes the per-page parts of the stream through CPcl. PageStart turns the print parameters into
 * page setup bytes. JbigBegin writes an image header carrying a checksum, then the length header
 * of the first data block. JbigBlock writes the length header of each further block, and JbigEnd
 * writes a zero-length header and one closing byte. PageEnd closes the page. Every method starts
 * from ResetCmd, and the data bytes counted by the length headers are not written by any of these
 * methods.
 */
#include "cpcl.h"
#include "logger.h"

namespace {
const char kFile[] = "main.cpp";
}  // namespace

void CPcl::PageStart(const PrintParam_t& s, int64_t side, int64_t count) {
  ZLOG(DEBUG, kFile, "entry.");
  ResetCmd();
  // Both mappings fall back to a default for any unknown value: PrintSource 1 → 4, 2 → 2, anything
  // else → 1; MediaType 1 → 0xED, 2 → 0xEE, anything else → 0xFF.
  const uint8_t source = s.PrintSource == 1 ? 4 : s.PrintSource == 2 ? 2 : 1;
  const uint8_t media = s.MediaType == 1 ? 0xED : s.MediaType == 2 ? 0xEE : 0xFF;
  SetUByteToBuf(source);
  SetCmdStrToBuf("\xF8\x26", 2);
  SetUByteToBuf(1);
  SetCmdStrToBuf("\xF8\x28", 2);
  // Simplex writes a zero byte under one tag. Duplex writes a packed count and side under a
  // different tag.
  if (s.Duplex == 0) {
    SetUByteToBuf(0);
    SetCmdStrToBuf("\xF8\x34", 2);
  } else {
    // Side count in the high four bits, the side in the low four.
    SetUByteToBuf(static_cast<uint8_t>((count * 16) | (side & 0x0F)));
    SetCmdStrToBuf("\xF8\x35", 2);
  }
  SetUByteToBuf(media);
  SetCmdStrToBuf("\xF8\x27", 2);
  SetUint16ToBuf(1);
  SetCmdStrToBuf("\xF8\xEC", 2);
  // The paper name goes in as a parameter string, right before the fixed media and page bytes.
  SetParamStrToBuf(s.PaperName);
  static const uint8_t rest[] = {
      0xF8, 0x25, 0x43,                                                  // MediaSize, BeginPage
      0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0x2B, 0x77,  // PageScale 1, 1
      0xC0, 0x01, 0xF8, 0x47, 0x71,                                      // round caps
      0xC0, 0x01, 0xF8, 0x48, 0x72,                                      // round joins
      0xC0, 0x01, 0xF8, 0x03,                                            // ColorSpace grey
      0xC0, 0x00, 0xF8, 0xEA, 0x6A,                                      // SetColorSpace
      0xD3, 0x60, 0x00, 0x60, 0x00, 0xF8, 0x2A, 0x75,                    // PageOrigin 96, 96
      0xC0, 0x64, 0xF8, 0xEF,                                            //
      0xC0, 0x00, 0xF8, 0xEE, 0x40,                                      //
  };
  SetCmdStrToBuf(rest, sizeof rest);
  ZLOG(DEBUG, kFile, "exit.");
}

void CPcl::JbigBegin(int64_t width, int64_t height, const uint8_t* data, uint64_t size) {
  ZLOG(DEBUG, kFile, "entry.");
  ResetCmd();
  // The checksum covers the embedded-data element that follows: tag, length and data.
  uint32_t checksum = 0xFA;
  // The same 32-bit n feeds both the checksum and the length header, so the two always describe
  // the same length.
  const uint32_t n = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) checksum += (n >> (8 * i)) & 0xFF;
  for (uint64_t i = 0; i < size; ++i) checksum += data[i];

  // Only the low 16 bits of the width and height are written.
  const uint16_t w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
  static const uint8_t rop[] = {0xC0, 0xCC, 0xF8, 0x2C, 0x7B};
  SetCmdStrToBuf(rop, sizeof rop);
  // The height is the first value of this signed pair, and the second value is 0.
  SetSint16xyToBuf(static_cast<int16_t>(h), 0);
  SetCmdStrToBuf("\xF8\x4C\x6B", 3);
  static const uint8_t mapping[] = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x00, 0xF8, 0x62};
  SetCmdStrToBuf(mapping, sizeof mapping);
  SetUint16ToBuf(w);
  SetCmdStrToBuf("\xF8\x6C", 2);
  SetUint16ToBuf(h);
  SetCmdStrToBuf("\xF8\x6B", 2);
  SetUint16xyToBuf(w, h);
  SetCmdStrToBuf("\xF8\x67", 2);
  static const uint8_t image[] = {
      0xC0, 0x08, 0xF8, 0xFA,                    //
      0xC0, 0x02, 0xF8, 0xF9,                    //
      0xC1, 0x00, 0x00, 0xF8, 0xF8,              //
      0xC1, 0x58, 0x02, 0xF8, 0xF7,              //
      0xC1, 0x06, 0x00, 0xF8, 0xF6, 0xB0,        // BeginImage
      0xC1, 0x00, 0x00, 0xF8, 0x6D,              // StartLine 0
      0xC1, 0x00, 0x01, 0xF8, 0x63,              // BlockHeight 256
      0xC0, 0xF6, 0xF8, 0x65,                    // CompressMode: the printer's JBIG
  };
  SetCmdStrToBuf(image, sizeof image);
  SetUnit32ToBuf(checksum);
  SetCmdStrToBuf("\xF8\xF5\xB1", 3);
  // The tag is followed by the length in little-endian order. These are exactly the five bytes
  // that were summed into the checksum above.
  const uint8_t embedded[] = {0xFA, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                              static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  SetCmdStrToBuf(embedded, sizeof embedded);
  ZLOG(DEBUG, kFile, "exit.");
}

void CPcl::JbigBlock(uint64_t size) {
  ZLOG(DEBUG, kFile, "entry.");
  ResetCmd();
  const uint32_t n = static_cast<uint32_t>(size);
  // One leading byte, then the same tag and little-endian length layout that JbigBegin ends with.
  const uint8_t bytes[] = {0xB7, 0xFA, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  SetCmdStrToBuf(bytes, sizeof bytes);
  ZLOG(DEBUG, kFile, "exit.");
}

void CPcl::JbigEnd() {
  ZLOG(DEBUG, kFile, "entry.");
  ResetCmd();
  // The same layout as JbigBlock but with length 0, followed by one more byte.
  static const uint8_t bytes[] = {0xB7, 0xFA, 0x00, 0x00, 0x00, 0x00, 0xB2};
  SetCmdStrToBuf(bytes, sizeof bytes);
  ZLOG(DEBUG, kFile, "exit.");
}

void CPcl::PageEnd(const PrintParam_t&) {
  ZLOG(DEBUG, kFile, "entry.");
  ResetCmd();
  // The parameter is not used. Every page ends with the same fixed bytes.
  static const uint8_t bytes[] = {0xC1, 0x01, 0x00, 0xF8, 0x31, 0x44};
  SetCmdStrToBuf(bytes, sizeof bytes);
  ZLOG(DEBUG, kFile, "exit.");
}
