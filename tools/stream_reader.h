// Reads and checks a job stream: the PJL header, the PCL XL session with its JBIG pages, and
// the PJL end of job.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zbgdi {

// One PCL XL operator with the attributes that preceded it.
struct Operator {
  uint64_t offset = 0;
  uint8_t code = 0;
  std::map<uint8_t, std::vector<int64_t>> attributes;  // id -> value(s)
  std::string text;                                      // a ubyte_array value, if any
  uint64_t dataSize = 0;                                 // embedded data that followed
};

struct Page {
  std::map<uint8_t, std::vector<int64_t>> pageAttributes;  // of BeginPage and its set-up
  std::string mediaSize;
  int64_t sourceWidth = 0, sourceHeight = 0;
  std::vector<uint64_t> pieces;  // data piece sizes in order
  std::vector<uint8_t> bie;
  // Decoded bitmap: rows of (width + 7) / 8 bytes, 1 = black.
  uint64_t width = 0, height = 0;
  std::vector<uint8_t> bitmap;
  bool Black(uint64_t x, uint64_t y) const {
    return (bitmap[y * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
  }
};

struct Stream {
  std::vector<std::string> pjlHeader;   // lines without their line feed
  std::string streamHeader;             // the ") HP-PCL XL;2;1;..." line
  std::vector<Operator> operators;
  std::vector<Page> pages;
  std::vector<std::string> pjlTrailer;
  bool hasJobSize = false;
  uint64_t jobSize = 0;
  uint64_t jbigTotal = 0;
};

// Parses and checks the whole stream; on failure, the message names the byte offset.
bool read_stream(const std::vector<uint8_t>& bytes, Stream& out, std::string& error);
const char* operator_name(uint8_t code);
const char* attribute_name(uint8_t id);

}  // namespace zbgdi
