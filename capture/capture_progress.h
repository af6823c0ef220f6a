// The capture's progress line on standard error: frames written of the
// total, frames per second and the time left. Rewritten in place on a
// terminal; otherwise one line every few seconds.
#pragma once

#include <cstdint>

class CaptureProgress {
 public:
  explicit CaptureProgress(uint32_t total);
  void written(uint32_t count = 1);
  // The closing line: frames, seconds and the rate.
  void finish();
  double elapsedSeconds() const;

 private:
  void print(bool last);

  uint32_t total_;
  uint32_t done_ = 0;
  double start_;
  double lastPrint_ = -1.0;
  bool terminal_;
};

// Seconds on a monotonic clock.
double monotonicSeconds();
