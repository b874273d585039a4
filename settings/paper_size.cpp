/*
 * Picks the job's paper from a fixed table of 26 raster sizes and writes the result into the
 * settings record. It tries the name first, and otherwise takes the row nearest the given page
 * size.
 */
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "logger.h"
#include "print_param.h"

// Raster sizes in dots at 600 dpi; the order decides ties when choosing by size.
const PaperSize std_paper_size[26] = {
    {"A4", 4768, 6824},     {"A5", 3304, 4768},    {"JISB5", 4104, 5880}, {"JISB6", 2832, 4104},
    {"LETTER", 4904, 6408}, {"LEGAL", 4904, 8208}, {"EXEC", 4160, 6104},  {"FOLIO", 4904, 7608},
    {"COM10", 2280, 5504},  {"A6", 2288, 3304},    {"MONARCH", 2128, 4304}, {"C5", 3632, 5216},
    {"C6", 2496, 3632},     {"C65", 2496, 5216},   {"DL", 2400, 5000},    {"B5", 3968, 5712},
    {"B6", 2760, 3968},     {"K16C", 4152, 5944},  {"K16B", 4408, 6184},  {"K16A", 4456, 6256},
    {"K32", 2992, 4408},    {"TAX", 3584, 5712},   {"A5", 4768, 3308},    {"POST", 2288, 3304},
    {"CHEQUE", 1696, 5120}, {"PROXY", 3352, 4768},
};

void CupsPaperSize(PrintParam_t& param, int width, int height) {
  for (const PaperSize& row : std_paper_size) {
    // The first case-insensitive name match wins, so "A5" always takes the earlier A5 row, and
    // PaperName keeps the caller's spelling.
    if (strcasecmp(param.PaperName, row.name) == 0) {
      param.PaperWidth = static_cast<uint16_t>(row.width);
      param.PaperHeight = static_cast<uint16_t>(row.height);
      ZLOG(DEBUG, "parms.cpp", "found by paper name.");
      return;
    }
  }
  int best = 0;
  // Distance is |dw|+|dh| in dots. The strict < keeps the earlier row on ties: 2288x3304 equals
  // both A6 and POST and gets A6.
  int32_t bestDistance = std::abs(width - std_paper_size[0].width) +
                         std::abs(height - std_paper_size[0].height);
  for (int i = 1; i < 26; ++i) {
    const int32_t distance = std::abs(width - std_paper_size[i].width) +
                             std::abs(height - std_paper_size[i].height);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  // Every table name is shorter than the 32-byte field, so strcpy fits. The memset clears bytes
  // left over from a longer earlier name.
  std::memset(param.PaperName, 0, sizeof param.PaperName);
  std::strcpy(param.PaperName, std_paper_size[best].name);
  param.PaperWidth = static_cast<uint16_t>(std_paper_size[best].width);
  param.PaperHeight = static_cast<uint16_t>(std_paper_size[best].height);
  ZLOG(DEBUG, "parms.cpp", "found by image size.");
}
