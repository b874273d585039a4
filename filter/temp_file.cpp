/*
 * Makes a uniquely named temporary PDF for a document that arrives on standard input, and copies
 * that input into it.
 */
#include "temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "job_state.h"
#include "logger.h"
#include "output_sink.h"

int cups_temp_fd(char* buffer, size_t capacity) {
  const std::string dir = temp_directory();
  int fd = -1;
  for (int attempt = 0; attempt < 1001 && fd < 0; ++attempt) {
    srand(static_cast<unsigned>(time(nullptr)));
    random_number = rand();
    snprintf(buffer, capacity, "%s/kestin_%d_%d.pdf", dir.c_str(), static_cast<int>(getpid()),
             random_number);
    // With O_EXCL, an existing name fails with EEXIST and the loop tries another random name, up
    // to 1001 names in all.
    fd = open(buffer, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ZLOG(DEBUG, "main.cpp", "temp file name: %s, fd: %d", buffer, fd);
    // Nothing will change between attempts when the directory itself is unusable.
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

void spool_stdin(int fd) {
  char block[8192];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, block, sizeof block);
    // An interrupted read is retried; end of input or any other error ends the copy.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t done = 0;
    while (done < n) {
      // A partial write continues from where it stopped.
      const ssize_t w = write(fd, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;  // a short copy shows up as a document MuPDF can't read
      done += w;
    }
  }
}
