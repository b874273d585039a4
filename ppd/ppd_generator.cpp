// Writes one PPD per printer model of settings/models.def into a directory, so that the list
// of models exists once.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "print_param.h"
#include "printer_models.h"

namespace {

// The PPD keyword of each paper row: the table's own name, so that the filter finds the row
// by name; the second A5 row is A5 across.
const char* const kPaperKeywords[26] = {
    "A4",   "A5",   "JISB5", "JISB6", "Letter", "Legal", "Exec", "Folio", "Com10",
    "A6",   "Monarch", "C5", "C6",    "C65",    "DL",    "B5",   "B6",    "K16C",
    "K16B", "K16A", "K32",  "Tax",   "A5Rotated", "Post", "Cheque", "Proxy"};
// The text after the slash of each media choice; its 26 rows follow the order of kPaperKeywords
// and kSheetPoints, and all three tables are read with the same row index.
const char* const kPaperLabels[26] = {
    "A4", "A5", "JIS B5", "JIS B6", "Letter", "Legal", "Executive", "Folio", "Envelope #10",
    "A6", "Envelope Monarch", "Envelope C5", "Envelope C6", "Envelope C6/C5", "Envelope DL",
    "B5 (ISO)", "B6 (ISO)", "16K (184 x 260 mm)", "16K (195 x 270 mm)", "16K (197 x 273 mm)",
    "32K", "Tax", "A5 (landscape)", "Postcard", "Cheque", "Proxy"};

// The sheets in points, as the paper sizes are known by name: the page raster of each row plus
// 96 dots on every side, to the nearest point of the standard size. CUPS's own filters center
// the document on this size, so it must be the true size of the sheet.
const int kSheetPoints[26][2] = {
    {595, 842}, {420, 595}, {516, 729}, {363, 516}, {612, 792},  {612, 1008}, {522, 756},
    {612, 936}, {297, 684}, {297, 420}, {279, 540}, {459, 649},  {323, 459},  {323, 649},
    {312, 624}, {499, 709}, {354, 499}, {521, 736}, {552, 765},  {558, 774},  {382, 552},
    {453, 708}, {595, 420}, {298, 420}, {227, 637}, {425, 595}};

// The page raster sits 96 dots (at 600 dpi) from every edge of the sheet.
const double kMarginDots = 96.0;

// The sheet's width (or height) in dots at 600 dpi.
double SheetDots(int row, bool width) { return kSheetPoints[row][width ? 0 : 1] * 600.0 / 72.0; }

// Converts dots at 600 dpi to points at 72 per inch, with two decimals and trailing zeros trimmed:
// 96 dots give 11.52, and A4's 4958.33 dots give 595.00, written as 595.
std::string Points(double dots) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", dots * 72.0 / 600.0);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Lowercases the model name and turns spaces into hyphens, so a model "AB 12" is written to
// ab-12.ppd.
std::string FileName(const std::string& model) {
  std::string name;
  for (char c : model) name += c == ' ' ? '-' : static_cast<char>(std::tolower(c));
  return name + ".ppd";
}

// Writes one option block: the keyword/label line with its UI type, its place in the AnySetup
// section, the default as given, then each choice with an empty code string, so choosing it
// inserts no PostScript. Nothing checks that fallback names one of the choices.
void WriteOption(std::ostream& out, const char* keyword, const char* label, const char* ui,
                 int order, const char* fallback,
                 std::initializer_list<std::pair<const char*, const char*>> choices) {
  out << "\n*OpenUI *" << keyword << "/" << label << ": " << ui << "\n"
      << "*OrderDependency: " << order << " AnySetup *" << keyword << "\n"
      << "*Default" << keyword << ": " << fallback << "\n";
  for (const auto& [choice, text] : choices)
    out << "*" << keyword << " " << choice << "/" << text << ": \"\"\n";
  out << "*CloseUI: *" << keyword << "\n";
}

void WritePpd(std::ostream& out, const std::string& model, const char* number) {
  // The header marks the device as greyscale and sends application/vnd.cups-pdf jobs to pdftozbgdi
  // at cost 0; number appears only in PCFileName.
  out << "*PPD-Adobe: \"4.3\"\n"
         "*% Zubo monochrome laser printers, for the pdftozbgdi CUPS filter.\n"
         "*% SPDX-License-Identifier: AGPL-3.0-or-later\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"ZUBO" << number << ".PPD\"\n"
         "*Manufacturer: \"Zubo\"\n"
         "*Product: \"(" << model << ")\"\n"
         "*ModelName: \"" << model << "\"\n"
         "*ShortNickName: \"" << model << "\"\n"
         "*NickName: \"" << model << ", pdftozbgdi\"\n"
         "*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n"
         "*ColorDevice: False\n"
         "*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n"
         "*Throughput: \"20\"\n"
         "*LandscapeOrientation: Plus90\n"
         "*TTRasterizer: Type42\n"
         "*cupsVersion: 2.4\n"
         "*cupsLanguages: \"en\"\n"
         "*% The printer makes the copies (PJL COPIES): CUPS must not repeat the pages.\n"
         "*cupsManualCopies: False\n"
         "*% pdftopdf runs first, for page ranges, N-up and the like.\n"
         "*cupsFilter: \"application/vnd.cups-pdf 0 pdftozbgdi\"\n";

  // PageSize and PageRegion get the same 26 choices, defaulting to A4; each sets the full sheet in
  // points, so row 0 comes out as 595 by 842 after the round trip through dots.
  for (const char* keyword : {"PageSize", "PageRegion"}) {
    out << "\n*OpenUI *" << keyword << "/Media Size: PickOne\n*OrderDependency: 10 AnySetup *"
        << keyword << "\n*Default" << keyword << ": A4\n";
    for (int i = 0; i < 26; ++i)
      out << "*" << keyword << " " << kPaperKeywords[i] << "/" << kPaperLabels[i]
          << ": \"<</PageSize[" << Points(SheetDots(i, true)) << " " << Points(SheetDots(i, false))
          << "]/ImagingBBox null>>setpagedevice\"\n";
    out << "*CloseUI: *" << keyword << "\n";
  }
  out << "\n*DefaultImageableArea: A4\n";
  // The printable area is the sheet less 96 dots, 11.52 points, on every side: for A4 it runs from
  // 11.52, 11.52 to 583.48, 830.48.
  for (int i = 0; i < 26; ++i)
    out << "*ImageableArea " << kPaperKeywords[i] << "/" << kPaperLabels[i] << ": \""
        << Points(kMarginDots) << " " << Points(kMarginDots) << " "
        << Points(SheetDots(i, true) - kMarginDots) << " "
        << Points(SheetDots(i, false) - kMarginDots) << "\"\n";
  out << "\n*DefaultPaperDimension: A4\n";
  for (int i = 0; i < 26; ++i)
    out << "*PaperDimension " << kPaperKeywords[i] << "/" << kPaperLabels[i] << ": \""
        << Points(SheetDots(i, true)) << " " << Points(SheetDots(i, false)) << "\"\n";

  WriteOption(out, "Duplex", "Two-Sided Printing", "PickOne", 20, "None",
              {{"None", "Off"}, {"DuplexNoTumble", "Long Edge (Standard)"},
               {"DuplexTumble", "Short Edge (Flip)"}});
  WriteOption(out, "InputSlot", "Paper Source", "PickOne", 20, "Auto",
              {{"Auto", "Automatic"}, {"Main", "Main Tray"}, {"Manual", "Manual Feed"}});
  WriteOption(out, "MediaType", "Media Type", "PickOne", 20, "Plain",
              {{"Plain", "Plain Paper"}, {"11", "Thick Paper"}, {"12", "Thin Paper"}});
  WriteOption(out, "Resolution", "Resolution", "PickOne", 20, "600dpi",
              {{"600dpi", "600 dpi"}, {"1200dpi", "1200 dpi"}});
  WriteOption(out, "FinePrint", "Fine Printing (A4 only)", "PickOne", 20, "Off",
              {{"Off", "Off"}, {"On", "On"}});
  // Choices 1 to 8 stand for 25% to 200% in steps of 25%; the default 4 is 100%.
  WriteOption(out, "ScalingFactor", "Scaling", "PickOne", 20, "4",
              {{"1", "25%"}, {"2", "50%"}, {"3", "75%"}, {"4", "100%"}, {"5", "125%"},
               {"6", "150%"}, {"7", "175%"}, {"8", "200%"}});
  // Choices 0 to 7 stand for 60% to 130% in steps of 10%; the default 4 is 100%.
  WriteOption(out, "UserDensity", "Print Density", "PickOne", 20, "4",
              {{"0", "60%"}, {"1", "70%"}, {"2", "80%"}, {"3", "90%"}, {"4", "100%"},
               {"5", "110%"}, {"6", "120%"}, {"7", "130%"}});
  out << "\n*DefaultFont: Courier\n"
         "*Font Courier: Standard \"(001.005)\" Standard ROM\n";
}

}  // namespace

// Takes only the output directory, which must already exist; exits 2 on wrong usage and 1 on a
// table mismatch or an unwritable file.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zubo-ppd-generator OUTPUT-DIRECTORY\n";
    return 2;
  }
  // Each sheet must be its raster plus the margins, to within a point.
  for (int i = 0; i < 26; ++i)
    for (bool width : {true, false}) {
      // std_paper_size holds each row's raster in dots, and the sheet must equal it plus 96 dots
      // per side to within one point, 8.33 dots: A4's 4958.33-dot width needs a raster within 8.33
      // of 4766.33. This check runs before any file is written.
      const double raster = width ? std_paper_size[i].width : std_paper_size[i].height;
      if (std::abs(SheetDots(i, width) - (raster + 2 * kMarginDots)) > 600.0 / 72.0) {
        std::cerr << "zubo-ppd-generator: sheet size of " << kPaperKeywords[i] << " is off\n";
        return 1;
      }
    }
  for (int i = 0; i < models_cap_count; ++i) {
    const std::string model = models_cap_table[i].model;
    // The number is the text after the last space; with no space rfind gives npos, npos + 1 wraps
    // to 0, and the whole name is used.
    const std::string number = model.substr(model.rfind(' ') + 1);
    const std::string path = std::string(argv[1]) + "/" + FileName(model);
    std::ofstream out(path);
    WritePpd(out, model, number.c_str());
    // After a failed open every write is a no-op and the stream stays failed, so this one check
    // covers opening and writing; files written before a failure stay in place.
    if (!out) {
      std::cerr << "zubo-ppd-generator: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
