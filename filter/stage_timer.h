// Logs how long a stage of a page took (DEBUG), so that a slow page can be explained from
// the log. Costs one clock reading at each end, and nothing more when logging is off.
#pragma once

#include <chrono>

#include "logger.h"

class StageTimer {
 public:
  StageTimer(const char* stage, const char* function, int line)
      : stage_(stage), function_(function), line_(line) {
    if (globalLogger) start_ = std::chrono::steady_clock::now();
  }
  ~StageTimer() {
    if (!globalLogger) return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    globalLogger->log(DEBUG, formatString("stage %s: %.2f ms", stage_, ms), "main.cpp", line_, function_);
  }
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;

 private:
  const char* stage_;
  const char* function_;
  int line_;
  std::chrono::steady_clock::time_point start_{};
};

#define ZSTAGE_CONCAT2(a, b) a##b
#define ZSTAGE_CONCAT(a, b) ZSTAGE_CONCAT2(a, b)
// Times the rest of the enclosing block as the named stage.
#define ZSTAGE(name) StageTimer ZSTAGE_CONCAT(stageTimer, __LINE__)((name), __func__, __LINE__)
