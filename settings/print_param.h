// The job settings record, filled once from the arguments, the PPD and the CUPS options.
#pragma once

#include <cstdint>
#include <string>

struct PrintParam_t {
  uint16_t Copies = 0;
  uint16_t Collate = 0;
  uint16_t PrintQuality = 600;
  uint16_t FinePrint = 0;
  uint16_t PrintSource = 0;
  uint16_t Duplex = 0;
  uint16_t MediaType = 0;
  uint16_t Orientation = 0;
  std::string ModelName;
  std::string JobTaskName;
  std::string JobUserName;
  std::string JobPrinterName;
  std::string JobDocumentName;
  char PaperName[32] = {};
  uint16_t PaperWidth = 0;
  uint16_t PaperHeight = 0;
  uint16_t ScalingFactor = 100;
  uint16_t Density = 100;
};

// Stores a paper name with its terminating zero; a name of 32 or more characters leaves it empty.
void SetPaperName(PrintParam_t& param, const char* name);
// Fills the record from the filter's arguments, the PPD named by $PPD and argument 5; 0 on success.
int CupsParms(PrintParam_t& param, int argc, char** argv);
// Chooses the job's paper by name, or else by the size of the first rendered page.
void CupsPaperSize(PrintParam_t& param, int width, int height);

struct PaperSize {
  const char* name;
  int32_t width;
  int32_t height;
};
extern const PaperSize std_paper_size[26];
