/*
 * Test helpers that make scratch directories and PDF inputs, read result files back, and run the
 * filter binary in a child process. RunFilter forks and points the child's standard input at a
 * file, its standard output at a pipe or a file, and its standard error at a pipe. It then execs
 * the filter, either directly or under a wrapper command. The parent drains both pipes with poll
 * until each reaches end of file, kills the child once the deadline passes, and reaps it with
 * wait4 to fill in the exit code and peak memory.
 */
#include "filter_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>
#include <ctime>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in this buffer in place, so the buffer must be writable.
  char name[] = "/tmp/zubo-e2e-XXXXXX";
  path = mkdtemp(name);
}
TempDir::~TempDir() { std::filesystem::remove_all(path); }
std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  // Only bare file names are returned, in directory iteration order, which is unsorted.
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakePdf(const std::string& path, const std::vector<std::string>& pages) {
  std::vector<std::string> files;
  std::string command = "mutool create -o '" + path + "'";
  for (size_t i = 0; i < pages.size(); ++i) {
    // Each page goes to a sibling text file named after the output, for example out.pdf.page0.txt,
    // which mutool reads as a page description; the file is deleted after mutool succeeds.
    const std::string file = path + ".page" + std::to_string(i) + ".txt";
    std::ofstream(file) << pages[i];
    files.push_back(file);
    command += " '" + file + "'";
  }
  if (system(command.c_str()) != 0) throw std::runtime_error("mutool create failed");
  for (const auto& f : files) std::filesystem::remove(f);
}

Run RunFilter(const Job& job) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
  // Closing the read end before the fork leaves the filter writing into a pipe nobody reads, so
  // its writes fail with EPIPE or SIGPIPE.
  if (job.closeStdout) {
    close(outPipe[0]);
    outPipe[0] = -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(job.stdinPath.c_str(), O_RDONLY);
    dup2(in, 0);
    if (job.stdoutPath.empty()) dup2(outPipe[1], 1);
    else dup2(open(job.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(errPipe[1], 2);
    close_range(3, ~0U, 0);  // the filter inherits nothing but its three standard streams
    if (outPipe[0] >= 0) close(outPipe[0]);
    close(errPipe[0]);
    for (const auto& [k, v] : job.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& w : job.wrapper) argv.push_back(const_cast<char*>(w.c_str()));
    // Under a wrapper the filter's argv[0] is its path, not the queue name.
    argv.push_back(const_cast<char*>(job.wrapper.empty() ? job.queue.c_str() : ZUBO_FILTER_PATH));
    for (const auto& a : job.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (job.wrapper.empty()) {
      execv(ZUBO_FILTER_PATH, argv.data());
    } else {
      // execvp searches PATH for the wrapper's first word, and the filter path follows as one of
      // that program's arguments.
      execvp(argv[0], argv.data());
    }
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  Run run;
  std::string pending;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  // Counts the pipes still open; with closeStdout only standard error is drained, because poll
  // skips the negative descriptor in fds[0].
  int open = outPipe[0] >= 0 ? 2 : 1;
  char buffer[65536];
  const time_t deadline = time(nullptr) + job.timeoutSeconds;
  while (open > 0) {
    if (time(nullptr) > deadline && !run.timedOut) {
      run.timedOut = true;
      kill(pid, SIGKILL);
    }
    // The one-second poll timeout makes the deadline check above run at least once a second, even
    // while the filter writes nothing.
    if (poll(fds, 2, 1000) < 0) break;
    for (auto& fd : fds) {
      if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd.fd);
        fd.fd = -1;
        --open;
        continue;
      }
      if (fd.fd == outPipe[0]) {
        run.out.append(buffer, static_cast<size_t>(n));
      } else {
        run.err.append(buffer, static_cast<size_t>(n));
        pending.append(buffer, static_cast<size_t>(n));
        // Each complete line goes to onErrLine without its newline; a last fragment with no
        // newline stays in pending and is never passed on.
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
          if (job.onErrLine) job.onErrLine(pid, pending.substr(0, nl));
      }
    }
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.maxRssKb = usage.ru_maxrss;
  // A filter killed at the timeout reports -SIGKILL here, and a normal exit reports its status
  // from 0 to 255.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

}  // namespace e2e
