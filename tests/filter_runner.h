// Runs the real filter binary the way CUPS does and collects what it wrote.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Run {
  int exitCode = -1;  // -signal when the filter died of a signal
  std::string out;    // standard output
  std::string err;    // standard error
  long maxRssKb = 0;  // peak resident memory
  bool timedOut = false;
};

struct Job {
  std::string queue = "Office";
  std::vector<std::string> args;  // job, user, title, copies, options [, file]
  std::map<std::string, std::string> env;
  std::string stdinPath = "/dev/null";
  std::string stdoutPath;  // empty: captured into Run::out
  bool closeStdout = false;  // the reader goes away before the filter writes
  int timeoutSeconds = 300;  // then the filter is killed and the run marked timed out
  std::vector<std::string> wrapper;  // a program to run the filter under (valgrind ...)
  // Called with the filter's pid each time a line arrives on standard error.
  std::function<void(int pid, const std::string& line)> onErrLine;
};

Run RunFilter(const Job& job);
std::string ReadFile(const std::string& path);
// Writes a PDF from mutool-create page descriptions, one string a page.
void MakePdf(const std::string& path, const std::vector<std::string>& pages);
// A fresh directory under /tmp, removed by the destructor.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  std::vector<std::string> Entries() const;
};

}  // namespace e2e
