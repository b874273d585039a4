// The user-ID store "userid.dat": user, password, login time and time-out, each a cipher text.
#pragma once

#include <cstdint>
#include <string>

namespace userid {

class user {
 public:
  // True when the file opened and all four fields are non-empty.
  bool get_from_file();
  const std::string& get_usr_cipher() const { return user_; }
  const std::string& get_pwd_cipher() const { return password_; }
  const std::string& get_timeout_cipher() const { return timeout_; }
  const std::string& get_login_time() const { return loginTime_; }
  // Whether more than the time-out has passed since the login; false when unreadable.
  bool get_timeout_flag_bool() const;
  // Fresh cipher texts of "true"/"false" and of the current time.
  std::string get_timeout_flag() const;
  std::string get_print_time() const;
  static std::string getpath();

 private:
  std::string user_;
  std::string password_;
  std::string loginTime_;
  std::string timeout_;
};

// The decrypted number of a cipher text; false when it is not a decimal number.
bool decrypt_number(const std::string& cipherText, int64_t& value);
// The time-out rule: (now - login) > timeout.
bool timed_out(int64_t now, int64_t login, int64_t timeout);

}  // namespace userid
