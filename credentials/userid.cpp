/*
 * Loads the user-ID store through cipher::read_store and decides from its encrypted login time and
 * time-out whether the login has expired. get_from_file must run first. The time-out methods
 * decrypt both numbers on each call and compare them with cipher::gettime().
 */
#include "userid.h"

#include <cerrno>
#include <cstdlib>
#include <map>

#include "cipher.h"
#include "store_file.h"

namespace userid {

std::string user::getpath() { return cipher::store_path("userid", "userid.dat"); }

bool user::get_from_file() {
  std::map<std::string, std::string> values;
  if (!cipher::read_store(getpath(), values)) return false;
  // Only keys present are copied, so a key missing from the file leaves that field as it was
  // before the call.
  if (auto it = values.find("u"); it != values.end()) user_ = it->second;
  if (auto it = values.find("p"); it != values.end()) password_ = it->second;
  if (auto it = values.find("l"); it != values.end()) loginTime_ = it->second;
  if (auto it = values.find("t"); it != values.end()) timeout_ = it->second;
  return !user_.empty() && !password_.empty() && !loginTime_.empty() && !timeout_.empty();
}

bool decrypt_number(const std::string& cipherText, int64_t& value) {
  std::string plain;
  if (!cipher::decrypt(cipherText, plain)) return false;
  const std::string text = cipher::zero_terminated(plain);
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  // An end pointer still at the start means there were no digits; text after the digits is
  // accepted, so "60s" reads as 60.
  if (end == text.c_str() || errno == ERANGE) return false;
  value = number;
  return true;
}

bool timed_out(int64_t now, int64_t login, int64_t timeout) {
  // Wrapping subtraction: a nonsense login time must not be undefined behaviour.
  const int64_t elapsed =
      static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(login));
  // For now 1060, login 1000 and timeout 60, the elapsed 60 is not above 60, so the login has not
  // timed out.
  return elapsed > timeout;
}

bool user::get_timeout_flag_bool() const {
  int64_t login = 0, timeout = 0;
  if (!decrypt_number(loginTime_, login) || !decrypt_number(timeout_, timeout)) return false;
  return timed_out(cipher::gettime(), login, timeout);
}

std::string user::get_timeout_flag() const {
  std::string out;
  cipher::encrypt(get_timeout_flag_bool() ? "true" : "false", out);
  return out;
}

std::string user::get_print_time() const {
  std::string out;
  cipher::encrypt(std::to_string(cipher::gettime()), out);
  return out;
}

}  // namespace userid
