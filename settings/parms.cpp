/*
 * Fills the job settings record in two passes. First comes the PPD named by the PPD environment
 * variable, where each setting takes its marked or default choice. Then comes the CUPS option
 * string in argv[5], whose values override the PPD's. Small mapping helpers turn choice strings
 * into numeric codes, comparing without case and falling back for anything unrecognised. The PPD
 * is closed before the options are parsed and the options are freed after the last read, so every
 * value is copied into the record first; fine print is finally cleared unless the paper is A4.
 */
#include <cups/cups.h>
#include <cups/ppd.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "logger.h"
#include "print_param.h"

// libcups marks the PPD API deprecated, but it is still the way to read a queue's PPD.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {
const char kFile[] = "parms.cpp";

// Compares without case. Both arguments must be non-null.
bool Equals(const char* a, const char* b) { return strcasecmp(a, b) == 0; }
// Case-insensitive prefix test, so "DuplexFoo" or "duplex" both start with "Duplex".
bool StartsWith(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

struct ChoiceValue {
  const char* choice;
  uint16_t value;
};

// The value of the row whose choice matches, or the fallback.
template <size_t N>
uint16_t FromTable(const ChoiceValue (&table)[N], const char* v, uint16_t fallback) {
  // Linear scan in which the first matching row wins. "4" is in neither table and yields the
  // fallback 100.
  for (const ChoiceValue& row : table)
    if (Equals(v, row.choice)) return row.value;
  return fallback;
}

// Choice n gives 25*n percent: "2" gives 50 and "8" gives 200. "4" and anything unknown give 100.
uint16_t ScalingFromChoice(const char* v) {
  static const ChoiceValue table[] = {{"1", 25},  {"2", 50},  {"3", 75}, {"5", 125},
                                      {"6", 150}, {"7", 175}, {"8", 200}};
  return FromTable(table, v, 100);
}

// Choice n gives 60+10*n: "0" gives 60 and "7" gives 130. "4" and unknown choices give 100.
uint16_t DensityFromChoice(const char* v) {
  static const ChoiceValue table[] = {{"0", 60},  {"1", 70},  {"2", 80}, {"3", 90},
                                      {"5", 110}, {"6", 120}, {"7", 130}};
  return FromTable(table, v, 100);
}

// Unrecognised slots such as "Tray2" give 0. Matching ignores case, so "manual" gives 2.
uint16_t SourceFromChoice(const char* v) {
  if (Equals(v, "Main")) return 1;
  if (Equals(v, "Manual")) return 2;
  return 0;
}

uint16_t MediaTypeFromChoice(const char* v) {
  if (Equals(v, "12")) return 1;
  if (Equals(v, "11")) return 2;
  return 0;
}

// Only "1200dpi", in any case, gives 1200. "300dpi" and everything else give 600.
uint16_t QualityFromChoice(const char* v) { return Equals(v, "1200dpi") ? 1200 : 600; }
uint16_t FinePrintFromChoice(const char* v) { return Equals(v, "On") ? 1 : 0; }

// On, True, Yes and two-sided/TwoSided/Duplex... ask for two sides; long edge unless short.
uint16_t DuplexFromValue(const char* v) {
  // "two-sided-long-edge" is two-sided and not short-edge, so it gives 2. "one-sided" and "none"
  // give 0.
  const bool twoSided = Equals(v, "On") || Equals(v, "True") || Equals(v, "Yes") ||
                        StartsWith(v, "two-sided") || StartsWith(v, "TwoSided") ||
                        StartsWith(v, "Duplex");
  if (!twoSided) return 0;
  // Short edge needs one of these exact names. A value that only matches a prefix, such as
  // "DuplexFoo", stays at long edge.
  if (Equals(v, "two-sided-short-edge") || Equals(v, "TwoSidedShortEdge") ||
      Equals(v, "DuplexTumble"))
    return 1;
  return 2;
}

// Accepts "4" and "5" as well as the two names. The PPD pass below maps only "4" to 1.
uint16_t OrientationFromValue(const char* v) {
  return (Equals(v, "4") || Equals(v, "5") || Equals(v, "reverse-landscape") ||
          Equals(v, "ReverseLandscape"))
             ? 1
             : 0;
}

// The value of the first of the names present in the options, or null.
const char* FirstOption(std::initializer_list<const char*> names, int count,
                        cups_option_t* options) {
  // Names are tried in list order, so an earlier name wins even when a later one is also given.
  for (const char* name : names)
    if (const char* value = cupsGetOption(name, count, options)) return value;
  return nullptr;
}
}  // namespace

void SetPaperName(PrintParam_t& param, const char* name) {
  // Leaves room for the terminating zero. 31 characters fit; 32 or more leave an empty name rather
  // than a truncated one.
  if (std::strlen(name) >= sizeof param.PaperName) {
    param.PaperName[0] = '\0';
    return;
  }
  std::strcpy(param.PaperName, name);
}

// The marked choice of an option, or else its default choice.
ppd_choice_t* getOptionChoiceIndex(const char* keyword, ppd_file_t* ppd) {
  // A marked choice takes precedence over the option's default choice.
  if (ppd_choice_t* marked = ppdFindMarkedChoice(ppd, keyword)) return marked;
  ppd_option_t* option = ppdFindOption(ppd, keyword);
  // For a missing option this logs and returns null, and the caller then keeps its fallback.
  if (!option) {
    ZLOG(ERROR, kFile, "ppdFindOption Failed");
    return nullptr;
  }
  ppd_choice_t* choice = ppdFindChoice(option, option->defchoice);
  if (!choice) ZLOG(ERROR, kFile, "ppdFindChoice Failed");
  return choice;
}

int CupsParms(PrintParam_t& param, int argc, char** argv) {
  ZLOG(INFO, kFile, "   ");
  ZLOG(INFO, kFile, "   ");
  ZLOG(INFO, kFile, "*****************************start*****************************");
  ZLOG(DEBUG, kFile, "argc: %d", argc);
  for (int i = 0; i < argc; ++i) ZLOG(DEBUG, kFile, "argv[%d]: %s", i, argv[i]);

  // Reads argv[0] through argv[5] without checking argc, so the caller must pass at least six
  // entries: printer, job id, user, title, copies and options.
  param.JobTaskName = argv[1];
  param.JobUserName = argv[2];
  param.JobPrinterName = argv[0];
  param.JobDocumentName = argv[3];
  // strtoll skips leading blanks and stops at the first non-digit, then the cast keeps the low 16
  // bits. So " 3x" gives 3, "abc" gives 0 and 65537 gives 1.
  param.Copies = static_cast<uint16_t>(std::strtoll(argv[4], nullptr, 10));

  const char* ppdPath = getenv("PPD");
  // With no PPD variable or an unopenable file, this returns 1 with only the job strings and
  // copies filled.
  ppd_file_t* ppd = ppdPath ? ppdOpenFile(ppdPath) : nullptr;
  if (!ppd) {
    ZLOG(ERROR, kFile, "ERROR: OPEN PPD FILE ERR");
    return 1;
  }

  // PPD choices: each field takes its default, then the choice's mapping.
  if (ppd_choice_t* c = getOptionChoiceIndex("PageSize", ppd)) {
    ZLOG(DEBUG, kFile, "PageSize: %s", c->choice);
    SetPaperName(param, c->choice);
  } else {
    SetPaperName(param, "A4");
  }
  // One row per PPD keyword. The field is set to fallback, then replaced by map of the choice; a
  // null field only logs the choice.
  struct PpdRow {
    const char* keyword;
    const char* label;
    uint16_t* field;
    uint16_t fallback;
    uint16_t (*map)(const char*);
  };
  const PpdRow rows[] = {
      {"Duplex", "Duplex: %s", &param.Duplex, 0,
       [](const char* v) -> uint16_t {
         return Equals(v, "DuplexNoTumble") ? 2 : Equals(v, "DuplexTumble") ? 1 : 0;
       }},
      {"InputSlot", "InputSlot: %s", &param.PrintSource, 0, SourceFromChoice},
      {"MediaType", "MediaType: %s", &param.MediaType, 0, MediaTypeFromChoice},
      {"Resolution", "Resolution: %s", &param.PrintQuality, 600, QualityFromChoice},
      {"FinePrint", "FinePrint: %s", &param.FinePrint, 0, FinePrintFromChoice},
      {"PwgRasterDocumentType", "PwgRasterDocumentType: %s", nullptr, 0, nullptr},
      {"ScalingFactor", "ScalingFactor: %s", &param.ScalingFactor, 100, ScalingFromChoice},
      {"orientation-requested", "orientation-requested: %s", &param.Orientation, 0,
       [](const char* v) -> uint16_t { return Equals(v, "4") ? 1 : 0; }},
      {"UserDensity", "UserDensity: %s", &param.Density, 100, DensityFromChoice},
  };
  for (const PpdRow& row : rows) {
    // The fallback goes in first, so a keyword absent from the PPD leaves the fallback rather than
    // an earlier value of the field.
    if (row.field) *row.field = row.fallback;
    if (ppd_choice_t* c = getOptionChoiceIndex(row.keyword, ppd)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      // label is used as the format string. Each label holds exactly one %s, which takes the
      // choice.
      ZLOG(DEBUG, kFile, row.label, c->choice);
#pragma GCC diagnostic pop
      if (row.field) *row.field = row.map(c->choice);
    }
  }

  // Without the attribute, ModelName keeps whatever the record held. A null value is stored as
  // empty.
  if (ppd_attr_t* attr = ppdFindAttr(ppd, "ModelName", nullptr)) {
    const char* model = attr->value ? attr->value : "";
    ZLOG(DEBUG, kFile, "ModelName: %s", model);
    param.ModelName = model;
  }
  // Closed here because each PPD value used has already been copied into param.
  ppdClose(ppd);

  cups_option_t* options = nullptr;
  // An empty string gives count 0 and no options, which leaves the PPD values in place.
  const int count = cupsParseOptions(argv[5], 0, &options);
  for (int i = 0; i < count; ++i)
    ZLOG(DEBUG, kFile, "argv[%d]: %s, val: %s", i, options[i].name, options[i].value);

  // Size is cleared so that CupsPaperSize can fill it later. Collate is always 0 after this call.
  param.PaperWidth = 0;
  param.PaperHeight = 0;
  param.Collate = 0;
  ZLOG(DEBUG, kFile, "get param from argv[5]----------------------");

  // Each block below overrides the PPD's value only when one of its names is present. page-size=A5
  // together with PageSize=Letter gives A5.
  if (const char* v = FirstOption({"page-size", "PageSize", "media-size", "MediaSize"}, count, options)) {
    ZLOG(DEBUG, kFile, "PageSize: %s", v);
    SetPaperName(param, v);
  }
  if (const char* v = FirstOption({"Duplex", "sides"}, count, options)) {
    ZLOG(DEBUG, kFile, "Duplex: %s", v);
    // Options go through DuplexFromValue, so IPP sides values and On/True/Yes are understood as
    // well as PPD names.
    param.Duplex = DuplexFromValue(v);
  }
  if (const char* v = FirstOption({"media-position", "MediaPosition", "media-source", "MediaSource",
                                   "InputSlot"}, count, options)) {
    ZLOG(DEBUG, kFile, "InputSlot: %s", v);
    param.PrintSource = SourceFromChoice(v);
  }
  if (const char* v = FirstOption({"media-type", "MediaType"}, count, options)) {
    ZLOG(DEBUG, kFile, "MediaType: %s", v);
    param.MediaType = MediaTypeFromChoice(v);
  }
  if (const char* v = FirstOption({"Resolution", "printer-resolution"}, count, options)) {
    ZLOG(DEBUG, kFile, "Resolution: %s", v);
    param.PrintQuality = QualityFromChoice(v);
  }
  if (const char* v = FirstOption({"FinePrint"}, count, options)) {
    ZLOG(DEBUG, kFile, "FinePrint: %s", v);
    param.FinePrint = FinePrintFromChoice(v);
  }
  if (const char* v = FirstOption({"ScalingFactor"}, count, options)) {
    ZLOG(DEBUG, kFile, "ScalingFactor: %s", v);
    param.ScalingFactor = ScalingFromChoice(v);
  }
  if (const char* v = FirstOption({"orientation-requested", "OrientationRequested", "Orientation"},
                                  count, options)) {
    ZLOG(DEBUG, kFile, "orientation-requested: %s", v);
    param.Orientation = OrientationFromValue(v);
  }
  if (const char* v = FirstOption({"UserDensity"}, count, options)) {
    ZLOG(DEBUG, kFile, "UserDensity: %s", v);
    param.Density = DensityFromChoice(v);
  }
  // Each v points into options, so every one of them is used before this free.
  cupsFreeOptions(count, options);
  ZLOG(DEBUG, kFile, "end param from argv[5]----------------------");

  // The comparison ignores case, so "a4" keeps fine print while Letter or any other paper clears
  // it.
  if (param.FinePrint != 0 && !Equals(param.PaperName, "A4")) {
    param.FinePrint = 0;
    ZLOG(DEBUG, kFile, "Reset fine print due to paper size is NOT A4. paper: %s", param.PaperName);
  }

  ZLOG(INFO, kFile, "param----------------------");
  ZLOG(DEBUG, kFile, "Copies: %d", param.Copies);
  ZLOG(DEBUG, kFile, "Collate: %d", param.Collate);
  ZLOG(DEBUG, kFile, "PrintQuality: %d", param.PrintQuality);
  ZLOG(DEBUG, kFile, "FinePrint: %d", param.FinePrint);
  ZLOG(DEBUG, kFile, "PrintSource: %d", param.PrintSource);
  ZLOG(DEBUG, kFile, "Duplex: %d", param.Duplex);
  ZLOG(DEBUG, kFile, "MediaType: %d", param.MediaType);
  ZLOG(DEBUG, kFile, "Orientation: %d", param.Orientation);
  ZLOG(DEBUG, kFile, "ModelName: %s", param.ModelName.c_str());
  ZLOG(DEBUG, kFile, "JobTaskName: %s", param.JobTaskName.c_str());
  ZLOG(DEBUG, kFile, "JobUserName: %s", param.JobUserName.c_str());
  ZLOG(DEBUG, kFile, "JobPrinterName: %s", param.JobPrinterName.c_str());
  ZLOG(DEBUG, kFile, "JobDocumentName: %s", param.JobDocumentName.c_str());
  ZLOG(DEBUG, kFile, "PaperName: %s", param.PaperName);
  ZLOG(DEBUG, kFile, "Image: %d, %d", param.PaperWidth, param.PaperHeight);
  ZLOG(DEBUG, kFile, "ScalingFactor: %d", param.ScalingFactor);
  ZLOG(DEBUG, kFile, "Density: %d", param.Density);
  ZLOG(INFO, kFile, "param----------------------");
  ZLOG(INFO, kFile, "******************************end******************************");
  return 0;
}
