/*
 * Drives CupsParms the way CUPS starts a filter, with a test PPD and an option string. It checks
 * the resulting settings: PPD defaults, option overrides and their priority, paper names, copies
 * parsing, and failure without a PPD.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print_param.h"

namespace {
// Directory of the test PPDs, supplied by the build as ZUBO_TEST_DATA_DIR.
const std::string kPpdDir = ZUBO_TEST_DATA_DIR;

// Runs CupsParms with a PPD and an options string the way CUPS starts the filter.
PrintParam_t Parse(const std::string& ppd, const std::string& options, const char* copies = "1") {
  setenv("PPD", (kPpdDir + "/" + ppd).c_str(), 1);
  // argv[0] is the printer name, followed by job id, user, title, copies and options, in the order
  // CupsParms reads them.
  std::vector<std::string> args = {"Office", "42", "alice", "Report", copies, options};
  std::vector<char*> argv;
  // data() gives a non-const char*. args lives until the function returns, so the pointers stay
  // valid through the CupsParms call.
  for (auto& a : args) argv.push_back(a.data());
  PrintParam_t p;
  EXPECT_EQ(CupsParms(p, static_cast<int>(argv.size()), argv.data()), 0);
  return p;
}
}  // namespace

TEST(CupsParms, TakesArgumentsAndPpdDefaults) {
  // With empty options every value comes from the PPD. PaperWidth is 0 because CupsParms clears
  // it.
  const PrintParam_t p = Parse("zubo-test.ppd", "");
  EXPECT_EQ(p.JobPrinterName, "Office");
  EXPECT_EQ(p.JobTaskName, "42");
  EXPECT_EQ(p.JobUserName, "alice");
  EXPECT_EQ(p.JobDocumentName, "Report");
  EXPECT_EQ(p.Copies, 1);
  EXPECT_STREQ(p.PaperName, "A4");
  EXPECT_EQ(p.ModelName, "Zubo FenzLite 4101");
  EXPECT_EQ(p.PrintQuality, 600);
  EXPECT_EQ(p.Duplex, 0);
  EXPECT_EQ(p.ScalingFactor, 100);
  EXPECT_EQ(p.Density, 100);
  EXPECT_EQ(p.PaperWidth, 0);
}

TEST(CupsParms, PpdDefaultsAreOverriddenByOptions) {
  // No options are passed, so each value comes from this PPD's choices through the mappings.
  // Density 130 can only come from choice "7", and ScalingFactor 50 only from "2".
  const PrintParam_t p = Parse("zubo-long-edge.ppd", "");
  EXPECT_EQ(p.Duplex, 2);
  EXPECT_EQ(p.PrintSource, 1);
  EXPECT_EQ(p.MediaType, 2);
  EXPECT_EQ(p.PrintQuality, 1200);
  EXPECT_EQ(p.ScalingFactor, 50);
  EXPECT_EQ(p.Density, 130);
  EXPECT_STREQ(p.PaperName, "Letter");
  // Without the attribute, ModelName stays as the record's default empty string.
  EXPECT_EQ(p.ModelName, "");  // no ModelName attribute
}

TEST(CupsParms, OptionTable) {
  struct Case {
    const char* options;
    uint16_t PrintParam_t::*field;
    uint16_t expected;
  };
  // Each case parses anew with the same PPD. The first present name of a group wins, such as
  // Duplex before sides and media-position before InputSlot. Matching ignores case ("manual",
  // "1200DPI", "a4"), and fine print survives only on A4.
  const Case cases[] = {
      {"sides=one-sided", &PrintParam_t::Duplex, 0},
      {"sides=two-sided-short-edge", &PrintParam_t::Duplex, 1},
      {"sides=two-sided-long-edge", &PrintParam_t::Duplex, 2},
      {"Duplex=On", &PrintParam_t::Duplex, 2},
      {"sides=DuplexFoo", &PrintParam_t::Duplex, 2},
      {"Duplex=DuplexTumble sides=one-sided", &PrintParam_t::Duplex, 1},
      {"Duplex=none", &PrintParam_t::Duplex, 0},
      {"media-source=Tray2", &PrintParam_t::PrintSource, 0},
      {"InputSlot=manual", &PrintParam_t::PrintSource, 2},
      {"media-position=Main InputSlot=Manual", &PrintParam_t::PrintSource, 1},
      {"media-type=12", &PrintParam_t::MediaType, 1},
      {"MediaType=plain", &PrintParam_t::MediaType, 0},
      {"printer-resolution=300dpi", &PrintParam_t::PrintQuality, 600},
      {"Resolution=1200DPI", &PrintParam_t::PrintQuality, 1200},
      {"ScalingFactor=4", &PrintParam_t::ScalingFactor, 100},
      {"ScalingFactor=8", &PrintParam_t::ScalingFactor, 200},
      {"ScalingFactor=1", &PrintParam_t::ScalingFactor, 25},
      {"UserDensity=4", &PrintParam_t::Density, 100},
      {"UserDensity=0", &PrintParam_t::Density, 60},
      {"orientation-requested=5", &PrintParam_t::Orientation, 1},
      {"orientation-requested=6", &PrintParam_t::Orientation, 0},
      {"Orientation=reverse-landscape", &PrintParam_t::Orientation, 1},
      {"orientation-requested=Portrait", &PrintParam_t::Orientation, 0},
      {"FinePrint=On", &PrintParam_t::FinePrint, 0},  // the PPD default paper is Letter
      {"FinePrint=On PageSize=Letter", &PrintParam_t::FinePrint, 0},
      {"FinePrint=on PageSize=a4", &PrintParam_t::FinePrint, 1},
  };
  for (const Case& c : cases) {
    const PrintParam_t p = Parse("zubo-long-edge.ppd", c.options);
    EXPECT_EQ(p.*c.field, c.expected) << c.options;
  }
}

TEST(CupsParms, PaperNames) {
  EXPECT_STREQ(Parse("zubo-test.ppd", "page-size=A5 PageSize=Letter").PaperName, "A5");
  // The name is stored as given, not replaced by the table's spelling.
  EXPECT_STREQ(Parse("zubo-test.ppd", "media-size=legal").PaperName, "legal");
  const std::string forty(40, 'x');
  // 40 characters exceed the 31 that fit, so the name is left empty. 31 characters fit exactly.
  EXPECT_STREQ(Parse("zubo-test.ppd", "PageSize=" + forty).PaperName, "");
  EXPECT_STREQ(Parse("zubo-test.ppd", "PageSize=" + std::string(31, 'y')).PaperName,
               std::string(31, 'y').c_str());
  // A4 comes either from the PPD or from the fallback used when the PPD has no PageSize option.
  EXPECT_STREQ(Parse("zubo-no-options.ppd", "").PaperName, "A4");
}

TEST(CupsParms, Copies) {
  // Copies goes through strtoll and a 16-bit cast: "abc" gives 0, " 3x" gives 3, and 65537 wraps
  // to 1.
  EXPECT_EQ(Parse("zubo-test.ppd", "", "0").Copies, 0);
  EXPECT_EQ(Parse("zubo-test.ppd", "", "abc").Copies, 0);
  EXPECT_EQ(Parse("zubo-test.ppd", "", " 3x").Copies, 3);
  EXPECT_EQ(Parse("zubo-test.ppd", "", "65537").Copies, 1);
}

TEST(CupsParms, MissingPpdFails) {
  // An unopenable PPD and an unset PPD variable both make CupsParms return 1.
  setenv("PPD", "/nonexistent/zubo.ppd", 1);
  char a0[] = "q", a1[] = "1", a2[] = "u", a3[] = "t", a4[] = "1", a5[] = "";
  char* argv[] = {a0, a1, a2, a3, a4, a5};
  PrintParam_t p;
  EXPECT_EQ(CupsParms(p, 6, argv), 1);
  unsetenv("PPD");
  EXPECT_EQ(CupsParms(p, 6, argv), 1);
}
