/*
 * Reads the secure-print store through the shared store reader and keeps its switch, user and
 * password cipher texts; only the switch is decrypted here.
 */
#include "encrypt_print.h"

#include <map>

#include "cipher.h"
#include "store_file.h"

namespace encryptPrintTool {

std::string EncryptInfo::getpath() { return cipher::store_path("encryptPrint", "passwd.dat"); }

bool EncryptInfo::get_from_file() {
  std::map<std::string, std::string> values;
  if (!cipher::read_store(getpath(), values)) return false;
  // A key missing from the file leaves its field as it was.
  if (auto it = values.find("s"); it != values.end()) switch_ = it->second;
  if (auto it = values.find("u"); it != values.end()) user_ = it->second;
  if (auto it = values.find("p"); it != values.end()) password_ = it->second;
  return !switch_.empty();
}

std::string EncryptInfo::get_switch_plain() const {
  std::string plain;
  if (!cipher::decrypt(switch_, plain)) return {};
  return cipher::zero_terminated(plain);
}

}  // namespace encryptPrintTool
