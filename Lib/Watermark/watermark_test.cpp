#include "watermark.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Water::CWatermark Parsed(const std::string& content) {
  Water::CWatermark w;
  EXPECT_TRUE(w.parse(content));
  return w;
}

// Counts the inked pixels of a raster and their bounding box.
struct Ink {
  int count = 0;
  uint32_t minX = UINT32_MAX, maxX = 0, minY = UINT32_MAX, maxY = 0;
};
Ink Measure(const Water::CWaterImage& img) {
  Ink ink;
  for (uint32_t y = 0; y < img.GetHeight(); ++y)
    for (uint32_t x = 0; x < img.GetWidth(); ++x)
      if (img.GetBuff()[y * img.GetStride() + x] != 255) {
        ++ink.count;
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxY = std::max(ink.maxY, y);
      }
  return ink;
}
}  // namespace

TEST(WatermarkSettings, ParsingRules) {
  Water::CWatermark w = Parsed("text=A=B\nfont=/f.ttf\nsize=72px\nangle=-30\nalpha=10\nalpha=20\njunk\nTEXT=x\n");
  EXPECT_EQ(w.text(), L"A=B");
  EXPECT_EQ(w.font(), "/f.ttf");
  EXPECT_EQ(w.size(), 72);
  EXPECT_EQ(w.angle(), -30);
  EXPECT_EQ(w.get_alpha(), 20);
  w = Parsed("size=big\nangle=99999999999\ntext=Ünïcode 水印\r\n");
  EXPECT_EQ(w.size(), 72);   // no digits: the previous value stays
  EXPECT_EQ(w.angle(), 45);  // out of range: the previous value stays
  EXPECT_EQ(w.text(), L"Ünïcode 水印\r");  // the carriage return stays in the value
  Water::CWatermark bad;
  EXPECT_FALSE(bad.parse("text=\xff\xfe\n"));
  EXPECT_EQ(bad.ws2s(L"Ü"), "\xc3\x9c");
}

TEST(WatermarkSettings, FileLookup) {
  char name[] = "/tmp/zubo-wm-XXXXXX";
  const fs::path dir = mkdtemp(name);
  setenv("ZUBO_CONFIG_DIR", dir.c_str(), 1);
  Water::CWaterImage img;
  Water::CWatermark w;
  EXPECT_FALSE(w.get(img, "alice", "Office"));  // no watermark directory
  fs::create_directories(dir / "watermark");
  EXPECT_FALSE(w.get(img, "alice", "Office"));  // no file for the queue
  std::ofstream(dir / "watermark" / "Office_wm.dat")
      << "text=DRAFT\nfont=" << kFont << "\nsize=40\nangle=0\nalpha=30\n";
  EXPECT_FALSE(w.get(img, "", "Office"));
  EXPECT_FALSE(w.get(img, "alice", "../watermark/Office"));
  EXPECT_FALSE(w.get(img, "alice", ".."));
  ASSERT_TRUE(w.get(img, "alice", "Office"));
  EXPECT_EQ(w.get_alpha(), 30);
  EXPECT_GT(Measure(img).count, 100);
  std::ofstream(dir / "watermark" / "Blank_wm.dat") << "text=\nfont=" << kFont << "\n";
  EXPECT_FALSE(Water::CWatermark().get(img, "alice", "Blank"));
  unsetenv("ZUBO_CONFIG_DIR");
  fs::remove_all(dir);
}

TEST(WatermarkRendering, BoxAndAngles) {
  Water::CWatermark flat = Parsed(std::string("text=HHHH\nfont=") + kFont + "\nsize=50\nangle=0\n");
  Water::CWaterImage img;
  ASSERT_TRUE(flat.generate(img));
  Ink ink = Measure(img);
  // The glyphs sit against the left and bottom edges; the 64 extra columns and rows are
  // on the right and at the top.
  EXPECT_LE(ink.minX, 6u);
  EXPECT_EQ(ink.maxY, img.GetHeight() - 1);
  EXPECT_GE(img.GetWidth() - ink.maxX, 64u);
  EXPECT_GE(ink.minY, 64u);
  EXPECT_EQ(img.GetStride() % 4, 0u);
  EXPECT_GT(ink.maxX - ink.minX, 3 * (ink.maxY - ink.minY));  // a horizontal line of text

  Water::CWatermark up = Parsed(std::string("text=HHHH\nfont=") + kFont + "\nsize=50\nangle=90\n");
  ASSERT_TRUE(up.generate(img));
  ink = Measure(img);
  EXPECT_GT(ink.maxY - ink.minY, 3 * (ink.maxX - ink.minX));  // drawn upwards

  Water::CWatermark down = Parsed(std::string("text=HHHHHH\nfont=") + kFont + "\nsize=50\nangle=-45\n");
  ASSERT_TRUE(down.generate(img));
  ink = Measure(img);
  // Downwards to the right: the first glyph (left) is near the top of the inked area.
  const uint32_t leftColumn = ink.minX + 5;
  uint32_t firstRow = UINT32_MAX;
  for (uint32_t y = 0; y < img.GetHeight() && firstRow == UINT32_MAX; ++y)
    if (img.GetBuff()[y * img.GetStride() + leftColumn] != 255) firstRow = y;
  EXPECT_LT(firstRow, ink.minY + (ink.maxY - ink.minY) / 2);
}

TEST(WatermarkRendering, SpacesDrawNothingAndBadFontFails) {
  Water::CWatermark spaces = Parsed(std::string("text=   \nfont=") + kFont + "\n");
  Water::CWaterImage img;
  ASSERT_TRUE(spaces.generate(img));
  EXPECT_EQ(Measure(img).count, 0);
  EXPECT_GE(img.GetWidth(), 64u);
  EXPECT_GE(img.GetHeight(), 64u);
  Water::CWatermark missing = Parsed("text=X\nfont=/nonexistent.ttf\n");
  EXPECT_FALSE(missing.generate(img));
}

TEST(WatermarkRendering, OverlappingGlyphsDoNotAddUp) {
  // A combining accent has no advance: twice over, it is drawn twice at the same place, and
  // the AND of the inverted coverages leaves one accent's raster, where a sum would darken.
  auto render = [](const std::wstring& text, Water::CWaterImage& img) {
    Water::CWatermark w = Parsed(std::string("font=") + kFont + "\nsize=120\nangle=0\n");
    w.parse("text=" + w.ws2s(text) + "\n");
    return w.generate(img);
  };
  Water::CWaterImage once, twice;
  ASSERT_TRUE(render(L"\u0301", once));
  ASSERT_TRUE(render(L"\u0301\u0301", twice));
  ASSERT_EQ(once.GetWidth(), twice.GetWidth());
  ASSERT_EQ(once.GetHeight(), twice.GetHeight());
  EXPECT_GT(Measure(once).count, 100);
  EXPECT_EQ(std::memcmp(once.GetBuff(), twice.GetBuff(), static_cast<size_t>(once.GetStride()) * once.GetHeight()), 0);
}
