// The GL time of a stretch of frame work, through timer queries where the
// driver has them (GL_ARB_timer_query or GL_EXT_timer_query). The results
// are read a frame late, so that asking never waits for the GPU.
#pragma once

#include <cstdint>

class GpuTimer {
 public:
  static constexpr int kQueries = 2;

  // Looks for the queries in the current context; false without them.
  bool start();
  bool available() const { return available_; }
  // Around the work to time; ignored when not available.
  void begin();
  void end();
  // Milliseconds of the latest finished stretch; negative until one is.
  double lastMilliseconds() const { return lastMs_; }

 private:
  void collect(int slot);

  bool available_ = false;
  uint32_t queries_[kQueries] = {};
  bool pending_[kQueries] = {};
  int slot_ = 0;
  double lastMs_ = -1.0;
};
