/*
 * Locates a store file under the configuration directory and reads its lines into a key-to-value
 * map.
 */
#include "store_file.h"

#include <sys/stat.h>

#include <fstream>

#include "cipher.h"

namespace cipher {

std::string store_path(const char* subdirectory, const char* file) {
  const std::string dir = config_dir() + "/" + subdirectory;
  struct stat st;
  // An empty path means the subdirectory is missing or is not a directory; read_store then fails.
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return dir + "/" + file;
}

bool read_store(const std::string& path, std::map<std::string, std::string>& values) {
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Each line splits at its first '&', so "s&123&AB" gives key s and value 123&AB; a line
    // without '&' maps to itself, and later keys overwrite earlier ones.
    const size_t amp = line.find('&');
    if (amp == std::string::npos)
      values[line] = line;
    else
      values[line.substr(0, amp)] = line.substr(amp + 1);
  }
  return true;
}

}  // namespace cipher
