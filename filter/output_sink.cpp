#include "output_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cpcl.h"
#include "job_state.h"
#include "logger.h"

namespace {
const char kFile[] = "main.cpp";
const uint64_t kPiece = 2048;

FILE* output = stdout;
int spoolFd = -1;
std::string spoolPath;
bool spoolFailed = false;

// Writes n bytes to a stream in pieces of at most 2048 bytes; a write that takes nothing stops.
bool WritePieces(FILE* stream, const uint8_t* data, uint64_t n) {
  while (n > 0) {
    const size_t piece = n < kPiece ? n : kPiece;
    const size_t written = fwrite(data, 1, piece, stream);
    if (written == 0) return false;
    data += written;
    n -= written;
  }
  return true;
}

// The spool holds credentials and the whole job: created once, exclusively, mode 0600, and
// never through a link; the process id keeps two jobs of the same second apart.
bool OpenSpool() {
  if (spoolFd >= 0) return true;
  if (spoolFailed) return false;
  spoolPath = temp_directory() + "/kestin_" + std::to_string(random_number) + "_" +
              std::to_string(getpid()) + ".prn";
  spoolFd = open(spoolPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (spoolFd < 0) {
    spoolFailed = true;
    spoolPath.clear();
    return false;
  }
  return true;
}

bool WriteFd(int fd, const uint8_t* data, uint64_t n) {
  while (n > 0) {
    const ssize_t written = write(fd, data, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    n -= static_cast<uint64_t>(written);
  }
  return true;
}
}  // namespace

void set_output_stream(FILE* stream) { output = stream; }

std::string temp_directory() {
  const char* dir = getenv("TMPDIR");
  return dir ? dir : "/tmp";
}


bool print_data_out(const void* data, uint64_t n) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (encryptprint) {
    // A spool that lost bytes (a full disk) would reach the printer as a broken job with a
    // wrong size: the write fails, so the job fails, and the spool is never sent.
    if (n == 0) return !spoolFailed;
    if (!OpenSpool()) return false;
    if (!WriteFd(spoolFd, bytes, n)) spoolFailed = true;
    return !spoolFailed;
  }
  return WritePieces(output, bytes, n);
}

bool flush_data_out() { return fflush(output) == 0 && !ferror(output); }

void remove_spool_file() {
  if (spoolFd >= 0) close(spoolFd);
  spoolFd = -1;
  if (!spoolPath.empty()) unlink(spoolPath.c_str());
  spoolPath.clear();
}

void ModifyPRNFile(uint64_t jobSize) {
  const std::string replacement = "@PJL ENCRYPTPRINT JOBSIZE=" + std::to_string(jobSize);
  static const std::string placeholder = "@PJL ENCRYPTPRINT JOBSIZE=0";
  if (spoolFd >= 0) close(spoolFd);
  spoolFd = -1;
  FILE* in = spoolPath.empty() ? nullptr : fopen(spoolPath.c_str(), "rb");
  if (!in) {
    ZLOG(ERROR, kFile, "Failed to open file: %s", spoolPath.c_str());
    remove_spool_file();
    return;
  }
  std::string line;
  bool ok = true;
  int c = 0;
  bool more = true;
  while (ok && more) {
    line.clear();
    while ((c = getc_unlocked(in)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF) {
      more = false;
      if (line.empty()) break;  // nothing follows the final line feed
    }
    const size_t at = line.find(placeholder);
    if (at != std::string::npos) line.replace(at, placeholder.size(), replacement);
    if (!WritePieces(output, reinterpret_cast<const uint8_t*>(line.data()), line.size()) ||
        !WritePieces(output, reinterpret_cast<const uint8_t*>("\n"), 1)) {
      ZLOG(ERROR, kFile, "Failed to write to stdout");
      ok = false;
    }
  }
  fclose(in);
  // The spool holds the whole job and its credentials: it never outlives the job.
  remove_spool_file();
}
