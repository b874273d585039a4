#include "filter_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

TempDir::TempDir() {
  char name[] = "/tmp/zubo-e2e-XXXXXX";
  path = mkdtemp(name);
}
TempDir::~TempDir() { std::filesystem::remove_all(path); }
std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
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
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(job.stdinPath.c_str(), O_RDONLY);
    dup2(in, 0);
    if (job.stdoutPath.empty()) dup2(outPipe[1], 1);
    else dup2(open(job.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    for (const auto& [k, v] : job.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(job.queue.c_str()));
    for (const auto& a : job.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZUBO_FILTER_PATH, argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  Run run;
  std::string pending;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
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
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
          if (job.onErrLine) job.onErrLine(pid, pending.substr(0, nl));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

}  // namespace e2e
