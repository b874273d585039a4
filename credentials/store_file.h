// Reads a credential store: lines of a one-letter key, "&" and a cipher text.
#pragma once

#include <map>
#include <string>

namespace cipher {

// The store directory's file path, or empty when the directory does not exist.
std::string store_path(const char* subdirectory, const char* file);
// The last value of every key; a line without "&" is its own key and value. False when the
// file can't be opened.
bool read_store(const std::string& path, std::map<std::string, std::string>& values);

}  // namespace cipher
