// zubo-credentials: writes and inspects the stored user-ID and secure-print credentials that
// the filter passes to the printer. Passwords are read from standard input or a prompt
// without echo, never from the command line.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cipher.h"
#include "encrypt_print.h"
#include "userid.h"

namespace {

// A timeout of -1 means "not given", which WriteUserId rejects. The group is used only when
// running as root.
struct Options {
  std::string command, subject, user, group = "lp";
  long long timeout = -1;
};

void Usage() {
  std::cerr <<
      "usage: zubo-credentials userid --user NAME --timeout SECONDS [--group GROUP]\n"
      "       zubo-credentials secure-print on --user NAME [--group GROUP]\n"
      "       zubo-credentials secure-print off [--group GROUP]\n"
      "       zubo-credentials clear userid|secure-print\n"
      "       zubo-credentials status\n"
      "The password is read from standard input, or asked for without echo on a terminal.\n"
      "Files live under " << cipher::config_dir() << " (ZUBO_CONFIG_DIR overrides it).\n";
}

// Reads one line from standard input; on a terminal the typed characters are not shown.
bool ReadPassword(std::string& password) {
  // Echo is turned off only when standard input is a terminal. The saved settings are restored
  // after getline even if reading failed. TCSAFLUSH drops any input typed before the change.
  const bool tty = isatty(STDIN_FILENO);
  termios saved{};
  if (tty) {
    std::cerr << "Password: " << std::flush;
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool ok = static_cast<bool>(std::getline(std::cin, password));
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  // A line ending in CR LF, such as "secret\r\n", reaches here as "secret\r" and becomes "secret".
  // An empty line counts as no password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return ok && !password.empty();
}

// Owner root, group the filter runs as: the filter can read, nobody else can.
bool Protect(const std::string& path, mode_t mode, const std::string& group) {
  // The mode is set first, so it applies even when not root. Ownership changes only for root:
  // owner uid 0 and the named group; an unknown group fails.
  if (chmod(path.c_str(), mode) != 0) return false;
  if (geteuid() != 0) return true;  // a test or a private set-up: keep the caller's ownership
  const struct group* g = getgrnam(group.c_str());
  if (!g) {
    std::cerr << "zubo-credentials: no group " << group << "\n";
    return false;
  }
  return chown(path.c_str(), 0, g->gr_gid) == 0;
}

// Creates every missing level of the path, open to all for traversal as /opt is; the store
// directory itself gets the strict mode.
bool MakeDirectory(const std::string& path, const std::string& group) {
  // Walks each slash-separated prefix. For "/a/b": the search starts at 1, so the root is skipped
  // and "/a" comes first. The next find returns npos, and substr then yields the whole "/a/b",
  // ending the loop. Directories that already exist are left as they are.
  for (size_t at = 0; at != std::string::npos;) {
    at = path.find('/', at + 1);
    const std::string partial = path.substr(0, at);
    if (mkdir(partial.c_str(), 0755) == 0) {
      // Needed because main sets umask 077, which would otherwise leave new levels at 0700.
      chmod(partial.c_str(), 0755);  // not narrowed by our own umask
    } else if (errno != EEXIST) {
      std::cerr << "zubo-credentials: cannot create " << partial << ": " << strerror(errno) << "\n";
      return false;
    }
  }
  // The last level gets 0750 and the group whether or not it was just created.
  return Protect(path, 0750, group);
}

// Writes the file next to its final name, then renames it over: readers never see half a file.
bool WriteAtomically(const std::string& dir, const std::string& name, const std::string& content,
                     const std::string& group) {
  const std::string path = dir + "/" + name;
  std::string temp = path + ".XXXXXX";
  std::vector<char> buffer(temp.begin(), temp.end());
  buffer.push_back('\0');
  // mkstemp needs a writable, NUL-terminated buffer ending in XXXXXX; it fills in a unique name
  // and creates the file. The actual name is copied back so the file can be chmod-ed, renamed or
  // unlinked.
  const int fd = mkstemp(buffer.data());
  if (fd < 0) {
    std::cerr << "zubo-credentials: cannot write in " << dir << ": " << strerror(errno) << "\n";
    return false;
  }
  temp = buffer.data();
  bool ok = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  // The calls are on the left of && so that fsync and close still run after a failed or short
  // write.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  // The file gets its final mode and group before rename makes it visible under the final name. If
  // any step fails, the temporary file is removed and the old file at path stays as it was.
  ok = ok && Protect(temp, 0640, group) && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    std::cerr << "zubo-credentials: cannot write " << path << "\n";
  }
  return ok;
}

// Wraps cipher::encrypt's output parameter; its return value, if any, is not checked.
std::string Encrypted(const std::string& plain) {
  std::string text;
  cipher::encrypt(plain, text);
  return text;
}

int WriteUserId(const Options& o) {
  if (o.user.empty() || o.timeout < 0) {
    Usage();
    return 2;
  }
  std::string password;
  if (!ReadPassword(password)) {
    std::cerr << "zubo-credentials: no password given\n";
    return 2;
  }
  const std::string dir = cipher::config_dir() + "/userid";
  // Each field is "key&ciphertext" on its own line: u user, p password, l the value of
  // cipher::gettime() at writing, t the timeout.
  const std::string content = "u&" + Encrypted(o.user) + "\np&" + Encrypted(password) + "\nl&" +
                              Encrypted(std::to_string(cipher::gettime())) + "\nt&" +
                              Encrypted(std::to_string(o.timeout)) + "\n";
  // Same size, so the password's own characters are overwritten with NULs once they are in
  // content.
  password.assign(password.size(), '\0');
  if (!MakeDirectory(dir, o.group) || !WriteAtomically(dir, "userid.dat", content, o.group)) return 1;
  std::cout << "user-ID credentials stored\n";
  return 0;
}

int WriteSecurePrint(const Options& o) {
  if (o.subject != "on" && o.subject != "off") {
    Usage();
    return 2;
  }
  // "off" writes only the switch line, so it replaces any user and password stored before.
  std::string content = "s&" + Encrypted(o.subject == "on" ? "ON" : "OFF") + "\n";
  if (o.subject == "on") {
    std::string password;
    if (o.user.empty() || !ReadPassword(password)) {
      std::cerr << "zubo-credentials: secure print needs --user and a password\n";
      return 2;
    }
    content += "u&" + Encrypted(o.user) + "\np&" + Encrypted(password) + "\n";
    password.assign(password.size(), '\0');
  }
  const std::string dir = cipher::config_dir() + "/encryptPrint";
  if (!MakeDirectory(dir, o.group) || !WriteAtomically(dir, "passwd.dat", content, o.group)) return 1;
  std::cout << "secure print switched " << o.subject << "\n";
  return 0;
}

int Clear(const Options& o) {
  std::string path;
  if (o.subject == "userid") path = cipher::config_dir() + "/userid/userid.dat";
  else if (o.subject == "secure-print") path = cipher::config_dir() + "/encryptPrint/passwd.dat";
  else {
    Usage();
    return 2;
  }
  // A missing file counts as success, so clearing twice still returns 0.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    std::cerr << "zubo-credentials: cannot remove " << path << ": " << strerror(errno) << "\n";
    return 1;
  }
  std::cout << o.subject << " credentials removed\n";
  return 0;
}

// Says whether each store is complete; never prints a secret.
int Status() {
  // Status always returns 0, whatever the stores hold. Secure print is reported "on" when the
  // decrypted switch contains "ON".
  userid::user user;
  std::cout << "user-ID store (" << cipher::config_dir() << "/userid/userid.dat): "
            << (user.get_from_file() ? "complete" : "absent or incomplete") << "\n";
  if (user.get_from_file())
    std::cout << "  time-out " << (user.get_timeout_flag_bool() ? "has run out" : "still running") << "\n";
  encryptPrintTool::EncryptInfo secure;
  std::cout << "secure-print store (" << cipher::config_dir() << "/encryptPrint/passwd.dat): ";
  if (!secure.get_from_file()) std::cout << "absent\n";
  else
    std::cout << (secure.get_switch_plain().find("ON") != std::string::npos ? "on" : "off")
              << (secure.get_usr_cipher().empty() ? ", no user" : ", user stored") << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything this process creates starts private to its owner; Protect and MakeDirectory widen
  // modes only where needed.
  umask(077);
  Options o;
  std::vector<std::string> words;
  // An option needing a value that comes last is kept as a plain word. A non-numeric --timeout
  // parses as 0 through strtoll.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--user" && i + 1 < argc) o.user = argv[++i];
    else if (a == "--timeout" && i + 1 < argc) o.timeout = std::strtoll(argv[++i], nullptr, 10);
    else if (a == "--group" && i + 1 < argc) o.group = argv[++i];
    else if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else words.push_back(a);
  }
  if (words.empty()) {
    Usage();
    return 2;
  }
  o.command = words[0];
  if (words.size() > 1) o.subject = words[1];
  // Each command needs an exact word count, e.g. "secure-print on" or "clear userid". Anything
  // else prints usage and exits with 2.
  if (o.command == "userid" && words.size() == 1) return WriteUserId(o);
  if (o.command == "secure-print" && words.size() == 2) return WriteSecurePrint(o);
  if (o.command == "clear" && words.size() == 2) return Clear(o);
  if (o.command == "status" && words.size() == 1) return Status();
  Usage();
  return 2;
}
