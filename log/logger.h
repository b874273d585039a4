// Per-module log file in the log directory, rotated by size; one process-wide instance.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

enum LogLevel : int { DEBUG = 0, INFO = 1, WARN = 2, ERROR = 3 };

enum ModuleName : int {
  PrintDriver = 0,
  Monitor = 1,
  MonitorService = 2,
  PrintSetting = 3,
  ScanDriver = 4,
  ScanAPP = 5,
  ScanService = 6,
};

// The directory whose presence switches logging on.
inline constexpr const char* kLogDirectory = "/tmp/zuboLog/";

class Logger {
 public:
  explicit Logger(ModuleName module, LogLevel minLevel = DEBUG, unsigned long maxFileSizeMiB = 5,
                  int keptFiles = 5, bool rotationEnabled = true,
                  std::string logDirectory = kLogDirectory);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Writes one line when the level passes and the log directory exists; never throws.
  void log(LogLevel level, const std::string& message, const char* file, int line,
           const char* function);
  // True when a line may be written: the directory exists and the file is (or can be) open.
  bool checkLog_Enable();

  static std::string getCurrentTime();
  static const char* levelToString(LogLevel level);
  static const char* ModuleNameToString(ModuleName module);

 private:
  std::string generateModulePath(ModuleName module) const;
  bool openFile();
  void closeFile();
  void checkRotation();

  int fd_ = -1;  // the open log file, -1 until the first line
  std::string directory_;
  std::string path_;
  ModuleName module_;
  LogLevel minLevel_;
  unsigned long maxFileSizeMiB_;
  int keptFiles_;
  bool rotationEnabled_;
  std::mutex mutex_;
};

extern std::shared_ptr<Logger> globalLogger;

// printf-style formatting of any length; empty on a null format or a formatting error.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Creates globalLogger for the print driver when the log directory exists.
void log_init();
bool directoryExists(const char* path);

// Logs from a call site when logging is on; the message is formatted only then.
#define ZLOG(level, file, ...)                                                          \
  do {                                                                                  \
    if (globalLogger) globalLogger->log((level), formatString(__VA_ARGS__), (file), __LINE__, __func__); \
  } while (0)
