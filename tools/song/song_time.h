// Score time for reports: ticks to show seconds through the score's tempo
// changes, and back, and ticks written as the score's bar:beat:tick.
#pragma once

#include <cstdint>
#include <string>

#include "sound/score/score.h"

namespace score {

class SongClock {
 public:
  explicit SongClock(const Score& score);
  double seconds(uint32_t tick) const;
  uint32_t tickAt(double seconds) const;
  uint32_t barTick(uint32_t bar) const { return bar * ticksPerBar_; }  // bar from 0
  std::string position(uint32_t tick) const;                           // "31:2:64"

 private:
  const Score& score_;
  uint32_t ticksPerBar_;
};

}  // namespace score
