// A song as the score compiler sees it, after reading the text and before
// writing SongData: absolute ticks, values as sent to the synth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/synth/patch_layout.h"

namespace score {

struct TempoChange {
  uint32_t tick;
  uint32_t microsPerBeat;
  uint8_t numerator, denominator, thirtySecondsPerBeat;
};

// One event of a channel stream; `order` keeps the text's order among
// events of the same tick.
struct StreamEvent {
  uint32_t tick;
  uint8_t a, b;  // note and velocity; program; controller value; bend low, high
  uint32_t order;
};

struct Channel {
  std::vector<StreamEvent> notes;  // note-offs are velocity 0
  std::vector<StreamEvent> programs;
  std::vector<StreamEvent> bends;
  std::vector<StreamEvent> controllers[7];  // controllers 1 to 7
  bool used() const;
};

struct Score {
  uint32_t ticksPerBeat = 128;
  uint32_t beatsPerBar = 4;  // the meter the score's positions were written in
  std::vector<TempoChange> tempo;
  Channel channels[16];
  patch::GlobalsBuilder globals;
  patch::PatchTableBuilder patches;
  std::vector<std::string> speechTexts;
};

// Sorts every stream by tick, keeping the text order within a tick except
// that a note's release comes before a new note at the same tick.
void sortStreams(Score& score);
// The last tick any event falls on.
uint32_t songLength(const Score& score);

}  // namespace score
