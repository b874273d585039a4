// The secure-print store "passwd.dat": switch, user and password, each a cipher text.
#pragma once

#include <string>

namespace encryptPrintTool {

class EncryptInfo {
 public:
  // True when the file opened and holds a switch value.
  bool get_from_file();
  // The decrypted switch, read up to its first zero byte; empty when it does not decrypt.
  std::string get_switch_plain() const;
  const std::string& get_usr_cipher() const { return user_; }
  const std::string& get_pwd_cipher() const { return password_; }
  static std::string getpath();

 private:
  std::string switch_;
  std::string user_;
  std::string password_;
};

}  // namespace encryptPrintTool
