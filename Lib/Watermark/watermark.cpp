/*
 * Loads a print queue's watermark settings from a key=value file under the configuration directory
 * and renders the text with FreeType into an 8-bit raster. get checks the queue name, then finds
 * and reads the file and hands its bytes to parse. parse decodes UTF-8 and overlays text, font,
 * size, angle and alpha onto the current values, and then get calls generate. generate measures
 * the rotated text in one pass, sizes the CWaterImage to that box plus 64 columns and 64 rows, and
 * draws in a second pass by darkening the white raster. UTF-8 conversion in both directions goes
 * through one cached process-wide locale, which is switched in for the calling thread only during
 * a call.
 */
#include "watermark.h"

#include <locale.h>
#include <sys/stat.h>
#include <wchar.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "cipher.h"
#include "logger.h"

namespace Water {
namespace {
// Source path passed to ZLOG with each message.
const char kFile[] = "./../../Lib/Watermark/watermark.cpp";

// A UTF-8 character-type locale: en_US.UTF-8, else C.UTF-8; null when neither is installed.
locale_t Utf8Locale() {
  // Created on the first call and kept for the life of the process; static initialization makes
  // that first call thread-safe, and the locale is never freed.
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", nullptr);
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return l;
  }();
  return locale;
}

// Decodes UTF-8 into wide text; false on an invalid sequence or without a UTF-8 locale.
bool Decode(const std::string& in, std::wstring& out) {
  locale_t locale = Utf8Locale();
  if (!locale) return false;
  // uselocale changes only the calling thread's locale, so mbrtowc decodes UTF-8 here without
  // affecting other threads; the previous locale is restored after the loop.
  locale_t previous = uselocale(locale);
  mbstate_t state{};
  bool ok = true;
  const char* p = in.data();
  size_t left = in.size();
  while (left > 0) {
    wchar_t wc = 0;
    const size_t n = mbrtowc(&wc, p, left, &state);
    // -1 is an invalid byte sequence and -2 a sequence cut off at the end of the input; either way
    // the call fails, and whatever was already appended stays in out.
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      ok = false;
      break;
    }
    // mbrtowc returns 0 for an embedded zero byte; it still consumes one byte and appends L'\0',
    // so zero bytes survive decoding.
    const size_t used = n == 0 ? 1 : n;
    out += wc;
    p += used;
    left -= used;
  }
  uselocale(previous);
  return ok;
}

// A decimal integer as wcstol reads it; false without digits or outside 32 bits.
bool ParseNumber(const std::wstring& text, int32_t& value) {
  const wchar_t* start = text.c_str();
  wchar_t* end = nullptr;
  // errno is cleared first because wcstol sets it only on overflow. wcstol skips leading white
  // space, takes a sign and stops at the first non-digit, so "72px" gives 72 and "big" fails. The
  // 32-bit check matters where long is 64 bits: 99999999999 fits in long but is rejected here. On
  // failure value is untouched.
  errno = 0;
  const long number = wcstol(start, &end, 10);
  if (end == start || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int32_t>(number);
  return true;
}
}  // namespace

bool CWaterImage::SetImage(uint32_t width, uint32_t height) {
  Release();
  width_ = width;
  height_ = height;
  // Each row is padded to a multiple of 4 bytes: width 366 gives (366+3)&~3 = 368.
  stride_ = (width + 3) & ~3u;
  const uint64_t bytes = static_cast<uint64_t>(stride_) * height_;
  // A zero width or height fails here, with the new sizes already stored and no buffer; the 64-bit
  // product keeps large dimensions from wrapping before the allocation.
  if (bytes == 0) return false;
  buffer_ = new (std::nothrow) uint8_t[bytes];
  if (!buffer_) return false;
  // 255 is paper, so the raster starts blank and drawing can only darken it.
  std::memset(buffer_, 255, bytes);
  return true;
}

void CWaterImage::Release() {
  // Resetting to null lets SetImage and the destructor call this again without a second delete.
  delete[] buffer_;
  buffer_ = nullptr;
}

std::string CWatermark::ws2s(const std::wstring& text) const {
  if (text.empty()) return {};
  locale_t locale = Utf8Locale();
  if (!locale) return {};
  locale_t previous = uselocale(locale);
  std::string out;
  mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (wchar_t wc : text) {
    // MB_LEN_MAX bytes fit any single character; a wide character with no UTF-8 form returns -1
    // and discards everything converted so far.
    const size_t n = wcrtomb(bytes, wc, &state);
    if (n == static_cast<size_t>(-1)) {
      out.clear();
      break;
    }
    out.append(bytes, n);
  }
  uselocale(previous);
  return out;
}

bool CWatermark::GetCfgPath(const std::string& name, std::string& path) const {
  // There is one candidate directory. stat checks only that it exists, not that it is a directory
  // or that the file is there; a missing file is caught when get opens it. Queue "Office" gives
  // <config_dir>/watermark/Office_wm.dat.
  const std::string candidates[] = {cipher::config_dir() + "/watermark"};
  for (const std::string& dir : candidates) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
      path = dir + "/" + name + "_wm.dat";
      return true;
    }
  }
  return false;
}

bool CWatermark::parse(const std::string& content) {
  std::wstring wide;
  if (!Decode(content, wide)) return false;
  std::wistringstream lines(wide);
  std::wstring line;
  // getline splits only on '\n', so a '\r' from CRLF stays in the value.
  while (std::getline(lines, line)) {
    const size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) continue;
    // Each line splits at its first '=', so "text=A=B" sets A=B. Keys are case-sensitive, lines
    // without '=' are skipped, and a repeated key keeps its last value. Fields not mentioned keep
    // their current values, and a number that does not parse leaves the previous value.
    const std::wstring key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == L"text") text_ = value;
    else if (key == L"font") font_ = ws2s(value);
    else if (key == L"size") ParseNumber(value, size_);
    else if (key == L"angle") ParseNumber(value, angle_);
    else if (key == L"alpha") ParseNumber(value, alpha_);
  }
  // Succeeds for any valid UTF-8, even when no key is recognized.
  return true;
}

bool CWatermark::get(CWaterImage& image, const std::string& str_JobUserName,
                     const std::string& str_JobPrinterName) {
  // The user name is checked only for being non-empty; the file is chosen by printer name alone.
  if (str_JobUserName.empty() || str_JobPrinterName.empty()) {
    ZLOG(ERROR, kFile, "str_JobUserName or str_JobPrinterName is NULL");
    return false;
  }
  // The queue name becomes part of a path: it must stay a single file name.
  if (str_JobPrinterName.find('/') != std::string::npos || str_JobPrinterName == "." ||
      str_JobPrinterName == "..") {
    ZLOG(ERROR, kFile, "invalid printer name for watermark: %s", str_JobPrinterName.c_str());
    return false;
  }
  std::string path;
  if (!GetCfgPath(str_JobPrinterName, path)) {
    // path is still empty here, because GetCfgPath writes it only on success.
    ZLOG(ERROR, kFile, "水印配置文件路径错误:%s", path.c_str());
    return false;
  }
  // Binary mode keeps the bytes as stored, so parse sees the raw UTF-8, including any '\r'.
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return false;
  std::ostringstream content;
  content << file.rdbuf();
  // parse overlays onto the current settings, so values from an earlier get on the same object
  // persist when a new file omits them.
  if (!parse(content.str())) return false;
  return generate(image);
}

namespace {
// An 8-bit coverage view of a glyph bitmap; 1-bit bitmaps are widened to 0/255.
bool Coverage(const FT_Bitmap& bitmap, std::string& scratch, const uint8_t*& rows, int& pitch) {
  // Gray bitmaps are used in place; a negative pitch (rows stored bottom-up) is refused.
  if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    rows = bitmap.buffer;
    pitch = bitmap.pitch;
    return bitmap.pitch >= 0;
  }
  // Mono bitmaps pack 8 pixels per byte, most significant bit first: column 10 is bit 0x80>>2 =
  // 0x20 of byte 1 in its row. They are widened into scratch, which is reused across glyphs, so
  // rows stays valid only until the next call.
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && bitmap.pitch >= 0) {
    scratch.assign(static_cast<size_t>(bitmap.rows) * bitmap.width, '\0');
    for (unsigned r = 0; r < bitmap.rows; ++r)
      for (unsigned c = 0; c < bitmap.width; ++c)
        if (bitmap.buffer[r * bitmap.pitch + c / 8] & (0x80 >> (c % 8)))
          scratch[r * bitmap.width + c] = static_cast<char>(255);
    rows = reinterpret_cast<const uint8_t*>(scratch.data());
    pitch = static_cast<int>(bitmap.width);
    return true;
  }
  return false;
}
}  // namespace

bool CWatermark::generate(CWaterImage& image) const {
  // Both are required; without text or font nothing is drawn and the image is not resized.
  if (text_.empty() || font_.empty()) return false;
  const float pi = 3.1415925f;
  const float theta = 2.0f * (static_cast<float>(angle_) / 360.0f * pi);
  const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
  const float c = static_cast<float>(std::cos(static_cast<double>(theta)));
  FT_Matrix matrix;
  // FT_Matrix entries are 16.16 fixed point, so 1.0 is 65536.
  matrix.xx = static_cast<FT_Fixed>(c * 65536.0f);
  matrix.xy = static_cast<FT_Fixed>(-s * 65536.0f);
  matrix.yx = static_cast<FT_Fixed>(s * 65536.0f);
  matrix.yy = static_cast<FT_Fixed>(c * 65536.0f);

  // release frees the face before the library that owns it, and it runs on every return once
  // initialization has started.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  auto release = [&]() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  };
  // A width of 0 in FT_Set_Pixel_Sizes makes it follow the height, so size_ is the pixel height.
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_.c_str(), 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_)) != 0) {
    release();
    return false;
  }

  // Measuring pass: the box of all glyphs and the origin.
  FT_Vector pen{0, 0};
  // The box starts at 0, so it always contains the pen's starting point; coordinates are whole
  // pixels with y pointing up from the baseline.
  long minLeft = 0, minBottom = 0, maxRight = 0, maxTop = 0;
  for (wchar_t ch : text_) {
    // The pen is passed as the transform's delta in 26.6 units, so each glyph is rendered already
    // rotated and placed at its position along the text.
    FT_Set_Transform(face, &matrix, &pen);
    // A character that fails to load is skipped and does not move the pen.
    if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const long left = slot->bitmap_left, top = slot->bitmap_top;
    minLeft = std::min(minLeft, left);
    minBottom = std::min(minBottom, top - static_cast<long>(slot->bitmap.rows));
    maxRight = std::max(maxRight, left + static_cast<long>(slot->bitmap.width));
    maxTop = std::max(maxTop, top);
    // The advance comes back rotated by the matrix, so the pen follows the text's direction.
    pen.x += slot->advance.x;
    pen.y += slot->advance.y;
  }
  // 64 extra columns and rows are added to the box: for a box from x -2 to 300 and y -10 to 50,
  // the raster is 366 by 124.
  if (!image.SetImage(static_cast<uint32_t>(maxRight - minLeft + 64),
                      static_cast<uint32_t>(maxTop - minBottom + 64))) {
    release();
    return false;
  }

  // Drawing pass, the box moved by whole pixels onto the raster's left and bottom edges.
  pen.x = -minLeft * 64;
  // Starting the pen at (-minLeft, -minBottom) pixels, times 64 for 26.6 units, puts the box's
  // lower-left corner at the raster's origin; with the example box the pen starts at (128, 640).
  pen.y = -minBottom * 64;
  const uint32_t width = image.GetWidth(), height = image.GetHeight(), stride = image.GetStride();
  std::string scratch;
  for (wchar_t ch : text_) {
    FT_Set_Transform(face, &matrix, &pen);
    if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const int left = slot->bitmap_left, top = slot->bitmap_top;
    const uint32_t rows = slot->bitmap.rows, cols = slot->bitmap.width;
    const uint8_t* glyph = nullptr;
    int pitch = 0;
    // A glyph is drawn only when it lies fully inside horizontally and its top is within the
    // height; a negative top becomes a large unsigned value and fails the check. Rows past the
    // bottom are cut off by the loop.
    if (static_cast<uint32_t>(top) <= height && left >= 0 &&
        static_cast<uint32_t>(left) + cols <= width && Coverage(slot->bitmap, scratch, glyph, pitch)) {
      // Raster rows count down from the top while bitmap_top counts up from the bottom, so a glyph
      // top of 60 in a 124-row raster starts at row 64.
      const uint32_t firstRow = height - static_cast<uint32_t>(top);
      for (uint32_t r = 0; r < rows && firstRow + r < height; ++r) {
        uint8_t* dst = image.GetBuff() + static_cast<uint64_t>(firstRow + r) * stride + left;
        const uint8_t* src = glyph + static_cast<int64_t>(r) * pitch;
        // AND with the inverted coverage darkens: coverage 200 gives 255 & 55 = 55, and drawing
        // the same glyph again still gives 55, so identical overlapping glyphs do not add up.
        for (uint32_t x = 0; x < cols; ++x) dst[x] &= static_cast<uint8_t>(~src[x]);
      }
    }
    // The pen advances as in the measuring pass, so both passes place each glyph at the same
    // position.
    pen.x += slot->advance.x;
    pen.y += slot->advance.y;
  }
  release();
  return true;
}

}  // namespace Water
