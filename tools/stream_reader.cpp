/*
 * Parses and checks a printer job byte by byte: a UEL escape, a PJL header ending in the switch to
 * ZBGDI, a PCL XL stream header line, a binary PCL XL session, and a PJL trailer closed by a
 * second UEL. Inside the session, data-type tags set a pending value, an attribute tag binds that
 * value to an id on the pending Operator, and an operator byte appends that Operator to
 * Stream::operators. Data pieces after ReadImage and ImageData are joined into the current page's
 * JBIG stream, which is decoded into a bitmap at EndPage. The first failure stops parsing, and its
 * message is prefixed with the byte offset.
 */
#include "stream_reader.h"

#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <jbig.h>
}

namespace zbgdi {
namespace {

const char kUel[] = "\x1b%-12345X";
// Largest embedded data piece accepted after ReadImage or ImageData.
const uint64_t kPieceLimit = 32476;

struct Cursor {
  const std::vector<uint8_t>& b;
  uint64_t pos = 0;
  bool Has(uint64_t n) const { return pos + n <= b.size(); }
  // Reads an unsigned little-endian integer and advances past it, without bounds checks, so
  // callers test Has first; bytes 34 12 give 0x1234.
  uint64_t U(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b[pos + i]) << (8 * i);
    pos += bytes;
    return v;
  }
};

std::string At(uint64_t offset, const std::string& what) {
  return "offset " + std::to_string(offset) + ": " + what;
}

// Stores the text up to the next line feed without the feed and moves past it; with no line feed
// left it returns false and leaves the cursor where it was.
bool ReadLine(Cursor& c, std::string& line) {
  const uint8_t* start = c.b.data() + c.pos;
  const void* nl = std::memchr(start, '\n', c.b.size() - c.pos);
  if (!nl) return false;
  const uint64_t n = static_cast<const uint8_t*>(nl) - start;
  line.assign(reinterpret_cast<const char*>(start), n);
  c.pos += n + 1;
  return true;
}

bool Expect(Cursor& c, const char* text, std::string& error) {
  const uint64_t n = std::strlen(text);
  if (!c.Has(n) || std::memcmp(c.b.data() + c.pos, text, n) != 0) {
    // A text that starts with an escape, such as the UEL, is shown as <UEL> so that no control
    // byte lands in the message.
    error = At(c.pos, std::string("expected \"") + (text[0] == 0x1b ? "<UEL>" : text) + "\"");
    return false;
  }
  c.pos += n;
  return true;
}

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

bool DecodeJbig(Page& page, std::string& error) {
  // The header must describe an image a printer page can be: one plane, no resolution
  // layers, at most 32768 dots each way. JBIG-KIT would otherwise allocate what it claims.
  const std::vector<uint8_t>& b = page.bie;
  // These are fields of the 20-byte JBIG header: DL and D at bytes 0 and 1, the plane count at
  // byte 2, then the width at 4, the height at 8 and the lines per stripe at 12, each a big-endian
  // 32-bit number.
  if (b.size() < 20 || b[0] != 0 || b[1] != 0 || b[2] != 1 || Be32(&b[4]) == 0 ||
      Be32(&b[4]) > 32768 || Be32(&b[8]) == 0 || Be32(&b[8]) > 32768 || Be32(&b[12]) == 0) {
    error = "JBIG header is not that of a one-plane page of at most 32768 x 32768 dots";
    return false;
  }
  struct jbg_dec_state state;
  jbg_dec_init(&state);
  // A page of the printer is at most a few thousand dots each way; a header that claims
  // more is refused rather than allocated.
  jbg_dec_maxsize(&state, 32768, 32768);
  size_t used = 0;
  // The whole BIE is fed at once, so any result but JBG_EOK fails the page, including a request
  // for more data from a truncated stream.
  const int rc = jbg_dec_in(&state, page.bie.data(), page.bie.size(), &used);
  if (rc != JBG_EOK) {
    error = std::string("JBIG data does not decode: ") + jbg_strerror(rc);
    jbg_dec_free(&state);
    return false;
  }
  page.width = jbg_dec_getwidth(&state);
  page.height = jbg_dec_getheight(&state);
  const unsigned char* image = jbg_dec_getimage(&state, 0);
  // The decoded plane is rows of (width + 7) / 8 bytes with 1 for black, the layout the image
  // writers take.
  page.bitmap.assign(image, image + jbg_dec_getsize(&state));
  jbg_dec_free(&state);
  return true;
}

}  // namespace

// Names the operator bytes this reader accepts; read_stream rejects any byte for which this
// returns nullptr.
const char* operator_name(uint8_t code) {
  switch (code) {
    case 0x25: return "Op25";
    case 0x40: return "Op40";
    case 0x41: return "BeginSession";
    case 0x42: return "EndSession";
    case 0x43: return "BeginPage";
    case 0x44: return "EndPage";
    case 0x47: return "Comment";
    case 0x48: return "OpenDataSource";
    case 0x49: return "CloseDataSource";
    case 0x6A: return "SetColorSpace";
    case 0x6B: return "SetCursor";
    case 0x71: return "SetLineCap";
    case 0x72: return "SetLineJoin";
    case 0x75: return "SetPageOrigin";
    case 0x77: return "SetPageScale";
    case 0x7B: return "SetROP";
    case 0xB0: return "BeginImage";
    case 0xB1: return "ReadImage";
    case 0xB2: return "EndImage";
    case 0xB7: return "ImageData";
  }
  return nullptr;
}

const char* attribute_name(uint8_t id) {
  switch (id) {
    case 0x03: return "ColorSpace";
    case 0x25: return "MediaSize";
    case 0x26: return "MediaSource";
    case 0x27: return "MediaType";
    case 0x28: return "Orientation";
    case 0x2A: return "PageOrigin";
    case 0x2B: return "PageScale";
    case 0x2C: return "ROP3";
    case 0x31: return "PageCopies";
    case 0x34: return "SimplexPageMode";
    case 0x35: return "DuplexPageMode";
    case 0x47: return "LineCapStyle";
    case 0x48: return "LineJoinStyle";
    case 0x4C: return "Point";
    case 0x62: return "ColorDepth";
    case 0x63: return "BlockHeight";
    case 0x64: return "ColorMapping";
    case 0x65: return "CompressMode";
    case 0x67: return "DestinationSize";
    case 0x6B: return "SourceHeight";
    case 0x6C: return "SourceWidth";
    case 0x6D: return "StartLine";
    case 0x81: return "CommentData";
    case 0x82: return "DataOrg";
    case 0x86: return "Measure";
    case 0x88: return "SourceType";
    case 0x89: return "UnitsPerMeasure";
    case 0x8F: return "ErrorReport";
    case 0xF5: return "Checksum";
  }
  return nullptr;
}

bool read_stream(const std::vector<uint8_t>& bytes, Stream& out, std::string& error) {
  Cursor c{bytes};
  if (!Expect(c, kUel, error)) return false;
  // PJL header, up to the switch into the printer language.
  for (;;) {
    const uint64_t at = c.pos;
    std::string line;
    if (!ReadLine(c, line)) {
      error = At(at, "PJL header ends without \"@PJL ENTER LANGUAGE=ZBGDI\"");
      return false;
    }
    if (line.rfind("@PJL", 0) != 0) {
      error = At(at, "not a PJL line: " + line.substr(0, 40));
      return false;
    }
    // Any byte below 0x20, including a carriage return before the line feed, rejects the line, so
    // header lines must end in a bare line feed.
    for (char ch : line)
      if (static_cast<unsigned char>(ch) < 0x20) {
        error = At(at, "control byte inside a PJL line");
        return false;
      }
    out.pjlHeader.push_back(line);
    static const char jobSize[] = "@PJL ENCRYPTPRINT JOBSIZE=";
    if (line.rfind(jobSize, 0) == 0) {
      out.hasJobSize = true;
      // The digits after the prefix give the size, so JOBSIZE=5120 yields 5120; with no digits the
      // result is 0, which skips the final size check.
      out.jobSize = std::strtoull(line.c_str() + sizeof jobSize - 1, nullptr, 10);
    }
    if (line == "@PJL ENTER LANGUAGE=ZBGDI") break;
  }
  const uint64_t headerAt = c.pos;
  // The leading ')' is PCL XL's mark for little-endian binary data, which is why Cursor reads the
  // least significant byte first.
  if (!ReadLine(c, out.streamHeader) || out.streamHeader.rfind(") HP-PCL XL;2;1;", 0) != 0) {
    error = At(headerAt, "missing PCL XL stream header \") HP-PCL XL;2;1;\"");
    return false;
  }

  // PCL XL session.
  Operator pending;
  std::vector<int64_t> value;
  std::string text;
  // Set while a value waits for its attribute tag; an operator byte that arrives in this state is
  // an error.
  bool haveValue = false;
  Page* page = nullptr;
  bool inImage = false;
  bool ended = false;
  while (!ended) {
    const uint64_t at = c.pos;
    if (!c.Has(1)) {
      error = At(at, "stream ends inside the PCL XL session");
      return false;
    }
    const uint8_t tag = bytes[c.pos++];
    auto need = [&](uint64_t n) {
      if (c.Has(n)) return true;
      error = At(at, "value runs past the end of the stream");
      return false;
    };
    switch (tag) {
      // ubyte, uint16 and uint32 values, each stored as a one-element value.
      case 0xC0: if (!need(1)) return false; value = {static_cast<int64_t>(c.U(1))}; haveValue = true; continue;
      case 0xC1: if (!need(2)) return false; value = {static_cast<int64_t>(c.U(2))}; haveValue = true; continue;
      case 0xC2: if (!need(4)) return false; value = {static_cast<int64_t>(c.U(4))}; haveValue = true; continue;
      case 0xD1: if (!need(4)) return false; value = {static_cast<int64_t>(c.U(2)), static_cast<int64_t>(c.U(2))}; haveValue = true; continue;
      // Signed pairs are sign-extended, so the bytes FF FF read as -1.
      case 0xD3: if (!need(4)) return false; value = {static_cast<int16_t>(c.U(2)), static_cast<int16_t>(c.U(2))}; haveValue = true; continue;
      case 0xD5: {
        if (!need(8)) return false;
        float x, y;
        uint32_t bx = static_cast<uint32_t>(c.U(4)), by = static_cast<uint32_t>(c.U(4));
        std::memcpy(&x, &bx, 4);
        std::memcpy(&y, &by, 4);
        // Listed in thousandths; a value no integer can hold is listed as its bit pattern.
        auto milli = [](float f, uint32_t bits) {
          // For example, 1.5 is listed as 1500, while NaN or 2e12 keeps its raw bits.
          return std::isfinite(f) && std::fabs(f) < 1e12f ? static_cast<int64_t>(f * 1000)
                                                          : static_cast<int64_t>(bits);
        };
        value = {milli(x, bx), milli(y, by)};
        haveValue = true;
        continue;
      }
      case 0xC8: {
        // The array length must be a ubyte (C0) value, so an array holds at most 255 bytes; when
        // bytes run out, need has already set the message.
        if (!need(3) || bytes[c.pos] != 0xC0) {
          if (error.empty()) error = At(at, "ubyte_array without a ubyte length");
          return false;
        }
        c.pos++;
        const uint64_t n = c.U(1);
        if (!need(n)) return false;
        text.assign(reinterpret_cast<const char*>(bytes.data() + c.pos), n);
        c.pos += n;
        // The value holds the array length, while the bytes wait in text for the attribute that
        // claims them.
        value = {static_cast<int64_t>(n)};
        haveValue = true;
        continue;
      }
      case 0xF8: {
        if (!need(1)) return false;
        const uint8_t id = static_cast<uint8_t>(c.U(1));
        if (!haveValue) {
          error = At(at, "attribute without a value");
          return false;
        }
        pending.attributes[id] = value;
        // MediaSize and CommentData keep their array bytes as the operator's text; a repeated id
        // overwrites the earlier value.
        if (id == 0x25 || id == 0x81) pending.text = text;
        haveValue = false;
        continue;
      }
      case 0xFA: {
        // A bare FA is an error, because embedded data is consumed only right after ReadImage or
        // ImageData, below.
        error = At(at, "embedded data without an operator that takes it");
        return false;
      }
      default: break;
    }
    if (!operator_name(tag)) {
      error = At(at, "unknown byte " + std::to_string(tag));
      return false;
    }
    if (haveValue) {
      error = At(at, "value without an attribute before an operator");
      return false;
    }
    pending.offset = at;
    pending.code = tag;
    // Operators that carry embedded data.
    if (tag == 0xB1 || tag == 0xB7) {
      // Five bytes are needed: the FA tag and a little-endian 32-bit length.
      if (!c.Has(5) || bytes[c.pos] != 0xFA) {
        error = At(c.pos, "expected embedded data (FA)");
        return false;
      }
      c.pos++;
      const uint64_t n = c.U(4);
      if (!c.Has(n)) {
        error = At(c.pos, "embedded data runs past the end of the stream");
        return false;
      }
      if (!page || !inImage) {
        error = At(at, "image data outside an image");
        return false;
      }
      if (n > kPieceLimit) {
        error = At(at, "data piece of " + std::to_string(n) + " bytes exceeds 32476");
        return false;
      }
      if (tag == 0xB1) {
        // Sums the FA tag, the four length bytes and every data byte modulo 2^32; for the data 01
        // 02 this is 0xFA + 2 + 1 + 2 = 0xFF, and the result must equal the Checksum attribute.
        uint32_t sum = 0xFA;
        for (int i = 0; i < 4; ++i) sum += (n >> (8 * i)) & 0xFF;
        for (uint64_t i = 0; i < n; ++i) sum += bytes[c.pos + i];
        auto it = pending.attributes.find(0xF5);
        if (it == pending.attributes.end() || static_cast<uint32_t>(it->second[0]) != sum) {
          error = At(at, "checksum of the first data piece does not match");
          return false;
        }
      }
      // Empty pieces are dropped, and pieces records each kept length in order.
      if (n > 0) {
        page->pieces.push_back(n);
        page->bie.insert(page->bie.end(), bytes.begin() + c.pos, bytes.begin() + c.pos + n);
      }
      pending.dataSize = n;
      c.pos += n;
    }
    switch (tag) {
      case 0x43:
        out.pages.emplace_back();
        // page points into out.pages and is reset at each BeginPage, so it always names the last
        // page.
        page = &out.pages.back();
        page->pageAttributes = pending.attributes;
        page->mediaSize = pending.text;
        break;
      case 0x44:
        if (!page) {
          error = At(at, "EndPage without BeginPage");
          return false;
        }
        // The total counts raw JBIG bytes before decoding and is compared with JOBSIZE at the end.
        out.jbigTotal += page->bie.size();
        if (!DecodeJbig(*page, error)) {
          error = At(at, "page " + std::to_string(out.pages.size()) + ": " + error);
          return false;
        }
        page = nullptr;
        break;
      case 0xB0:
        if (!page) {
          error = At(at, "BeginImage outside a page");
          return false;
        }
        inImage = true;
        if (pending.attributes.count(0x6C)) page->sourceWidth = pending.attributes[0x6C][0];
        if (pending.attributes.count(0x6B)) page->sourceHeight = pending.attributes[0x6B][0];
        break;
      case 0xB2: inImage = false; break;
      case 0x42: ended = true; break;
      default:
        // Other operators inside a page merge their attributes into pageAttributes, with later
        // values replacing earlier ones; data operators are left out.
        if (page && tag != 0xB1 && tag != 0xB7)
          for (auto& [id, v] : pending.attributes) page->pageAttributes[id] = v;
        break;
    }
    out.operators.push_back(pending);
    pending = Operator{};
    // Clearing text stops one operator's string from reaching the next operator.
    text.clear();
  }
  // The loop stops only on EndSession, so this requires CloseDataSource directly before it.
  if (out.operators.size() < 2 || out.operators[out.operators.size() - 2].code != 0x49) {
    error = At(c.pos, "session does not end with CloseDataSource, EndSession");
    return false;
  }
  if (!Expect(c, kUel, error)) return false;
  for (;;) {
    const uint64_t at = c.pos;
    // The trailer is PJL lines until a second UEL closes the job.
    if (c.Has(sizeof kUel - 1) && std::memcmp(bytes.data() + c.pos, kUel, sizeof kUel - 1) == 0) {
      c.pos += sizeof kUel - 1;
      break;
    }
    std::string line;
    if (!ReadLine(c, line) || line.rfind("@PJL", 0) != 0) {
      error = At(at, "bad PJL trailer");
      return false;
    }
    out.pjlTrailer.push_back(line);
  }
  // A secure-print copy may add one line feed at the very end.
  if (c.pos < bytes.size() && !(c.pos + 1 == bytes.size() && bytes[c.pos] == '\n')) {
    error = At(c.pos, "bytes after the end of the job");
    return false;
  }
  // A missing or zero JOBSIZE skips this check; otherwise it must equal the JBIG bytes of all
  // pages added together.
  if (out.hasJobSize && out.jobSize != 0 && out.jobSize != out.jbigTotal) {
    error = "JOBSIZE " + std::to_string(out.jobSize) + " differs from the JBIG total " +
            std::to_string(out.jbigTotal);
    return false;
  }
  return true;
}

}  // namespace zbgdi
