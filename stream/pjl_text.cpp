/*
 * Cleans outside texts before they go into PJL lines. Both public functions share one filter, and
 * the quoted variant also drops double quotes.
 */
#include "pjl_text.h"

namespace {
std::string Without(const std::string& text, bool dropQuotes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || (dropQuotes && c == '"')) continue;
    out += c;
  }
  return out;
}
}  // namespace

std::string pjl_value(const std::string& text) { return Without(text, false); }
std::string pjl_quoted_value(const std::string& text) { return Without(text, true); }
