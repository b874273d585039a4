/*
 * Builds the model table from models.def, giving each row zero capabilities. It looks up a model's
 * engine type by exact name, and an engine type's name by its number.
 */
#include "printer_models.h"

#include <cstring>

const char* const printer_type_names[13] = {
    "Unknown", "Rowan", "Spruce", "Willow1", "Willow2", "Willow3", "Juniper",
    "Sorrel", "Hawthorn", "FenzLite", "FenzPro", "FenzFeeder", "Hazel",
};

const ModelCap models_cap_table[] = {
#define ZUBO_MODEL(name, type) {name, 0, type},
#include "models.def"
#undef ZUBO_MODEL
};

// The row count is taken from the array, so it follows whatever models.def lists.
const int models_cap_count = sizeof models_cap_table / sizeof models_cap_table[0];

PrinterType get_printer_type_enum(const char* name) {
  if (!name) return Unknown;
  // Linear scan with strcmp: the match is case-sensitive and the first matching row wins.
  for (const ModelCap& row : models_cap_table)
    if (std::strcmp(row.model, name) == 0) return static_cast<PrinterType>(row.type);
  return Unknown;
}

const char* get_type_name(PrinterType type) {
  const int t = static_cast<int>(type);
  if (t < 0 || t > 12) return printer_type_names[0];
  return printer_type_names[t];
}
