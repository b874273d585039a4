// Printer engine types and the table of known models.
#pragma once

#include <cstdint>

enum PrinterType : int {
  Unknown = 0,
  Rowan = 1,
  Spruce = 2,
  Willow1 = 3,
  Willow2 = 4,
  Willow3 = 5,
  Juniper = 6,
  Sorrel = 7,
  Hawthorn = 8,
  FenzLite = 9,
  FenzPro = 10,
  FenzFeeder = 11,
  Hazel = 12,
};

struct ModelCap {
  const char* model;
  uint32_t capabilities;  // no operation reads it
  uint32_t type;
};

extern const char* const printer_type_names[13];
extern const ModelCap models_cap_table[];
extern const int models_cap_count;

// The type of the model whose name matches exactly; Unknown for null or no match.
PrinterType get_printer_type_enum(const char* name);
// The type's name; "Unknown" for values outside 0 ... 12.
const char* get_type_name(PrinterType type);
