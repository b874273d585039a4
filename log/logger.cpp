/*
 * Writes the driver's log lines to a per-module file in the log directory, through one Logger
 * shared as globalLogger. log_init creates it only when the directory exists. Each log call works
 * under a mutex: it opens the file if needed and builds a header of local time to the millisecond,
 * level, module, file, line and function. It then appends the line and rotates numbered copies
 * once the file passes its size limit. Problems are reported on standard error, and log never lets
 * an exception out.
 */
#include "logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

std::shared_ptr<Logger> globalLogger;

namespace {

// Writes all of a block to a descriptor, continuing partial writes.
bool writeAll(int fd, const char* data, size_t size) {
  // EINTR is retried; a zero or failed write returns false with the rest unwritten.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Logger::Logger(ModuleName module, LogLevel minLevel, unsigned long maxFileSizeMiB, int keptFiles,
               bool rotationEnabled, std::string logDirectory)
    : directory_(std::move(logDirectory)),
      module_(module),
      minLevel_(minLevel),
      maxFileSizeMiB_(maxFileSizeMiB),
      keptFiles_(keptFiles),
      rotationEnabled_(rotationEnabled) {
  // The path is fixed at construction, so the module can't change it later.
  path_ = generateModulePath(module);
}

Logger::~Logger() { closeFile(); }

std::string Logger::generateModulePath(ModuleName module) const {
  std::string dir = directory_;
  // A slash is added only when the directory is non-empty and lacks one; an empty directory gives
  // a path relative to the working directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + ModuleNameToString(module) + ".log";
}

const char* Logger::levelToString(LogLevel level) {
  switch (level) {
    case DEBUG: return "DEBUG";
    case INFO: return "INFO";
    case WARN: return "WARN";
    case ERROR: return "ERROR";
  }
  return "UNKNOWN";
}

const char* Logger::ModuleNameToString(ModuleName module) {
  switch (module) {
    case PrintDriver: return "PrintDriver";
    case Monitor: return "Monitor";
    case MonitorService: return "MonitorService";
    case PrintSetting: return "PrintSetting";
    case ScanDriver: return "ScanDriver";
    case ScanAPP: return "ScanAPP";
    case ScanService: return "ScanService";
  }
  return "UNKNOWN";
}

std::string Logger::getCurrentTime() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  char text[64];
  size_t n = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // strftime returns the length it wrote, so the milliseconds follow the seconds directly: a
  // tv_usec of 123456 appends .123.
  snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(tv.tv_usec / 1000));
  return text;
}

// The log directory is writable by anyone, so never follow a link planted at the log's path.
bool Logger::openFile() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

void Logger::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Logger::checkLog_Enable() {
  // The directory is checked on every call, so nothing is logged while it is missing. An open
  // descriptor is reused, and a failed open is reported on standard error each time.
  if (!directoryExists(directory_.c_str())) return false;
  if (fd_ >= 0) return true;
  if (openFile()) return true;
  std::string text = "Failed to open log file: " + path_ + "\n";
  writeAll(STDERR_FILENO, text.data(), text.size());
  return false;
}

void Logger::log(LogLevel level, const std::string& message, const char* file, int line,
                 const char* function) {
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!checkLog_Enable()) return;
    // The level filter comes after the file is opened, so even a dropped message opens the log
    // file.
    if (level < minLevel_) return;
    std::string text;
    text.reserve(message.size() + 128);
    text += "[";
    text += getCurrentTime();
    text += "] [";
    text += levelToString(level);
    text += "] [";
    text += ModuleNameToString(module_);
    text += "] [";
    text += file ? file : "";
    text += ":";
    text += std::to_string(line);
    text += " ";
    text += function ? function : "";
    text += "] ";
    text += message;
    text += "\n";
    // The whole line is written under the mutex, so lines from threads sharing this Logger don't
    // interleave.
    writeAll(fd_, text.data(), text.size());
    if (rotationEnabled_) checkRotation();
  } catch (...) {
    // Logging must never end the job.
  }
}

void Logger::checkRotation() {
  if (!rotationEnabled_ || path_.empty()) return;
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return;
  // The file is rotated only once it exceeds maxFileSizeMiB MiB; with 10 that means above 10485760
  // bytes.
  if (static_cast<unsigned long long>(st.st_size) <=
      static_cast<unsigned long long>(maxFileSizeMiB_) * 1048576ULL)
    return;
  closeFile();
  // Copies are the path followed by .N.log. With keptFiles 3, .3.log is removed, .2 becomes .3 and
  // .1 becomes .2, then the live file becomes .1.log and a fresh one is opened.
  std::string oldest = path_ + "." + std::to_string(keptFiles_) + ".log";
  ::remove(oldest.c_str());
  for (int n = keptFiles_ - 1; n >= 1; --n) {
    std::string from = path_ + "." + std::to_string(n) + ".log";
    std::string to = path_ + "." + std::to_string(n + 1) + ".log";
    ::rename(from.c_str(), to.c_str());
  }
  std::string first = path_ + ".1.log";
  // If the rename fails, the descriptor stays closed and the next log call reopens the same file.
  if (::rename(path_.c_str(), first.c_str()) != 0) {
    static const char text[] = "Log rotation failed: Failed to rename log file\n";
    writeAll(STDERR_FILENO, text, sizeof text - 1);
    return;
  }
  openFile();
}

std::string formatString(const char* format, ...) {
  if (!format) return {};
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The length is measured on a copy of the list, because a va_list can be used only once; the
  // second call writes that length plus the terminating NUL.
  int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  if (length >= 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return result;
}

bool directoryExists(const char* path) {
  struct stat st;
  if (!path || ::stat(path, &st) != 0) return false;
  return (st.st_mode & S_IFDIR) != 0;
}

void log_init() {
  // Without the log directory no logger is made, and globalLogger stays empty, which StageTimer
  // checks before timing.
  if (!directoryExists(kLogDirectory)) return;
  try {
    // Only the module is given; the other settings come from the constructor's defaults.
    globalLogger = std::make_shared<Logger>(PrintDriver);
  } catch (const std::exception& e) {
    std::string text = std::string("Logger initialization failed: ") + e.what() + "\n";
    writeAll(STDERR_FILENO, text.data(), text.size());
    globalLogger.reset();
  }
}
