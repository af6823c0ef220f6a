// Tempo map walking for the composer's reports. Before the first tempo event
// the player runs at 120 beats per minute.
#include "tools/song/song_time.h"

namespace score {

namespace {
constexpr double kDefaultMicrosPerBeat = 500000.0;
}

// Only a reference to the score is kept, so the score must outlive the clock.
SongClock::SongClock(const Score& score)
    : score_(score), ticksPerBar_(score.ticksPerBeat * score.beatsPerBar) {}

// Adds up whole tempo stretches, then the remainder at the last tempo. The changes must be sorted
// by tick, as the differences are unsigned. At 480 ticks per beat, with 250000 microseconds per
// beat from tick 960, tick 1440 is 1.0 + 0.25 = 1.25 s.
double SongClock::seconds(uint32_t tick) const {
  double t = 0, micros = kDefaultMicrosPerBeat;
  uint32_t at = 0;
  for (const TempoChange& change : score_.tempo) {
    if (change.tick >= tick) break;
    t += (change.tick - at) * micros / score_.ticksPerBeat * 1e-6;
    at = change.tick;
    micros = change.microsPerBeat;
  }
  return t + (tick - at) * micros / score_.ticksPerBeat * 1e-6;
}

uint32_t SongClock::tickAt(double seconds) const {
  double t = 0, micros = kDefaultMicrosPerBeat;
  uint32_t at = 0;
  for (const TempoChange& change : score_.tempo) {
    const double next = t + (change.tick - at) * micros / score_.ticksPerBeat * 1e-6;
    // A change exactly at the asked time is taken, so the remainder below is measured at the new
    // tempo.
    if (next > seconds) break;
    t = next;
    at = change.tick;
    micros = change.microsPerBeat;
  }
  const double ticks = (seconds - t) * 1e6 / micros * score_.ticksPerBeat;
  // Truncates to the tick in progress; times before zero give tick 0.
  return at + static_cast<uint32_t>(ticks > 0 ? ticks : 0);
}

// Bars and beats count from 1, ticks from 0: at 480 ticks and 4 beats, tick 2464 is "2:2:64".
std::string SongClock::position(uint32_t tick) const {
  const uint32_t bar = tick / ticksPerBar_, inBar = tick % ticksPerBar_;
  return std::to_string(bar + 1) + ":" + std::to_string(inBar / score_.ticksPerBeat + 1) + ":" +
         std::to_string(inBar % score_.ticksPerBeat);
}

}  // namespace score
