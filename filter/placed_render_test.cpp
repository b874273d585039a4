// Rendering into the kept buffer and placing must give exactly the pixels of a whole-page
// pixmap placed on the paper.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pdf_document.h"
#include "placement.h"

namespace {
// A file that can't be read is skipped by the tests, not failed.
const char* const kDocuments[] = {
    ZUBO_TEST_DATA_DIR "/sample.pdf",
    "/usr/share/cups/data/default-testpage.pdf",
    "/usr/share/cups/data/form_english.pdf",
};

void ExpectSameRaster(const char* path, float scale, float minLine, const char* paper) {
  // Two documents on the same file: one draws whole pages and places them, the other uses
  // RenderPlaced, and the two rasters are compared.
  PdfDocument full, banded;
  int count = 0;
  ASSERT_TRUE(full.CreateContext() && full.RegisterHandlers() && full.Open(path));
  ASSERT_TRUE(banded.CreateContext() && banded.RegisterHandlers() && banded.Open(path));
  ASSERT_TRUE(full.CountPages(count));
  full.SetRendering(scale, minLine);
  banded.SetRendering(scale, minLine);
  // At most the first three pages are compared.
  for (int i = 0; i < count && i < 3; ++i) {
    // Separate parameters, because the first placement fixes the paper in the parameters it is
    // given.
    PrintParam_t p1, p2;
    SetPaperName(p1, paper);
    SetPaperName(p2, paper);
    CImage expected, actual;
    RenderedPage page{};
    ASSERT_TRUE(full.RenderPage(i, page));
    ASSERT_EQ(place_page(p1, page, expected), 0);
    // The whole-page pixmap is released before the next page is rendered.
    full.ReleasePage();
    ASSERT_EQ(banded.RenderPlaced(i, p2, actual), 0);
    ASSERT_EQ(actual.GetWidth(), expected.GetWidth());
    ASSERT_EQ(actual.GetHeight(), expected.GetHeight());
    const uint64_t w = expected.GetWidth();
    int shown = 0, differing = 0;
    for (uint64_t y = 0; y < expected.GetHeight(); ++y)
      for (uint64_t x = 0; x < w; ++x)
        if (expected.Row(y)[x] != actual.Row(y)[x]) {
          ++differing;
          // Only the first five differing pixels are reported; the total count comes after.
          if (shown++ < 5)
            ADD_FAILURE() << path << " page " << i + 1 << " pixel " << x << "," << y << ": "
                          << int(expected.Row(y)[x]) << " vs " << int(actual.Row(y)[x]);
        }
    EXPECT_EQ(differing, 0) << path << " page " << i + 1;
  }
}
}  // namespace

// A scale of 8 gives 8 x 72 = 576 dpi.
TEST(PlacedRender, SameAsWholePageAt576Dpi) {
  for (const char* path : kDocuments) {
    if (access(path, R_OK) != 0) continue;
    ExpectSameRaster(path, 8.0f, 1.5f, "A4");
  }
}

TEST(PlacedRender, SameAsWholePageAt600DpiAndCropped) {
  for (const char* path : kDocuments) {
    if (access(path, R_OK) != 0) continue;
    // 25/3 x 72 = 600 dpi on A5 paper, where larger pages are cropped.
    ExpectSameRaster(path, 25.0f / 3.0f, 1.1f, "A5");
  }
}
