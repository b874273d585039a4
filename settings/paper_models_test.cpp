/*
 * Checks paper choice and the model table. CupsPaperSize matches a name case-insensitively or else
 * picks the nearest size. Model lookup is exact, and out-of-range types are named Unknown.
 */
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "print_param.h"
#include "printer_models.h"

namespace {
PrintParam_t WithName(const char* name) {
  PrintParam_t p;
  SetPaperName(p, name);
  return p;
}
}  // namespace

TEST(CupsPaperSize, ByNameKeepsTheSpelling) {
  // "a4" matches the A4 row case-insensitively. The by-name path returns before the name is
  // rewritten, so the caller's spelling stays.
  PrintParam_t p = WithName("a4");
  CupsPaperSize(p, 1, 1);
  EXPECT_STREQ(p.PaperName, "a4");
  EXPECT_EQ(p.PaperWidth, 4768);
  EXPECT_EQ(p.PaperHeight, 6824);
  p = WithName("A5");
  CupsPaperSize(p, 4768, 3308);  // the name wins: the first A5 row
  EXPECT_EQ(p.PaperWidth, 3304);
  EXPECT_EQ(p.PaperHeight, 4768);
}

TEST(CupsPaperSize, BySizeWithTiesToTheEarlierRow) {
  // Traces: 4768x3308 is at distance 0 from the second A5 row. 2288x3304 ties A6 and POST, and the
  // strict comparison keeps A6. 4960x7016 is 192+192=384 from A4, nearer than any other row.
  // 4904x6400 is 8 from LETTER. An empty name matches no row.
  const struct { const char* name; int w, h; const char* expected; int ew, eh; } cases[] = {
      {"Unknown", 4768, 3308, "A5", 4768, 3308},
      {"Unknown", 2288, 3304, "A6", 2288, 3304},
      {"", 4960, 7016, "A4", 4768, 6824},
      {"", 4904, 6400, "LETTER", 4904, 6408},
  };
  for (const auto& c : cases) {
    PrintParam_t p = WithName(c.name);
    CupsPaperSize(p, c.w, c.h);
    EXPECT_STREQ(p.PaperName, c.expected);
    EXPECT_EQ(p.PaperWidth, c.ew);
    EXPECT_EQ(p.PaperHeight, c.eh);
  }
}

TEST(PrinterModels, TableHas260RowsDividedByType) {
  // The per-type counts below sum to 260, and no row has type 0.
  ASSERT_EQ(models_cap_count, 260);
  std::map<uint32_t, int> counts;
  for (int i = 0; i < models_cap_count; ++i) {
    ASSERT_NE(models_cap_table[i].model, nullptr);
    ++counts[models_cap_table[i].type];
  }
  const std::map<uint32_t, int> expected = {{1, 26}, {2, 12}, {3, 27}, {4, 11},  {5, 6},   {6, 34},
                                            {7, 7},  {8, 12}, {9, 42}, {10, 28}, {11, 18}, {12, 37}};
  EXPECT_EQ(counts, expected);
}

TEST(PrinterModels, ExactLookupOnly) {
  EXPECT_EQ(get_printer_type_enum("Zubo FenzLite 4101"), FenzLite);
  EXPECT_EQ(get_printer_type_enum("Zubo FenzLite 4101"), FenzLite);
  // strcmp compares exactly, so a different case or a trailing space misses.
  EXPECT_EQ(get_printer_type_enum("zubo fenzlite 4101"), Unknown);
  EXPECT_EQ(get_printer_type_enum("Zubo FenzLite 4101 "), Unknown);
  EXPECT_EQ(get_printer_type_enum(""), Unknown);
  EXPECT_EQ(get_printer_type_enum(nullptr), Unknown);
  EXPECT_STREQ(get_type_name(static_cast<PrinterType>(13)), "Unknown");
  EXPECT_STREQ(get_type_name(static_cast<PrinterType>(-1)), "Unknown");
  EXPECT_STREQ(get_type_name(FenzLite), "FenzLite");
}
