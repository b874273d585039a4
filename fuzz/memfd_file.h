// An in-memory file with a path, for parsers that read files by name.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class MemFile {
 public:
  MemFile() : fd_(memfd_create("fuzz", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {}
  ~MemFile() { close(fd_); }
  // Replaces the content and returns the path.
  const std::string& Set(const uint8_t* data, size_t size) {
    if (ftruncate(fd_, 0) == 0 && size > 0) (void)!pwrite(fd_, data, size, 0);
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};
