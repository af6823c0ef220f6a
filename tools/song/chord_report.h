// The harmony of a score bar by bar: which notes every pitched channel plays,
// which chord they make together, and where two channels rub a semitone
// against each other for long enough to be heard as a wrong note.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/score/score.h"

namespace score {

// A sounding note of one channel, in ticks.
struct NoteSpan {
  uint32_t start, end;
  int pitch;
};

// The notes of a channel's stream as spans (each start paired with the
// first release of its pitch after it).
std::vector<NoteSpan> noteSpans(const Channel& channel);

// Two pitch classes of different channels a semitone (or a major seventh)
// apart that sound together for at least kClashTicks in a bar, added over
// all their notes, while not both belonging to the bar's chord.
struct Clash {
  int channelA, pitchA, channelB, pitchB;
  uint32_t tick;  // where they first overlap
};

struct BarHarmony {
  uint32_t bar;       // counted from 0
  std::string chord;  // "Am", "Fmaj7", "G", or "-" when nothing pitched plays
  int chordTones;     // bit set of the chord's pitch classes
  // Per channel (index = channel), bit set of the pitch classes it plays in
  // this bar; bit 12 set when the channel plays at all.
  int played[16];
  std::vector<Clash> clashes;
  // Channels with more than a beat of notes off the bar's triad, and more
  // off it than on it: they play another chord.
  std::vector<int> strays;
};

// Overlap that makes a rub audible: half a beat at 128 ticks a beat.
constexpr uint32_t kClashTicks = 64;

// pitched[c] false leaves channel c (drums, noise) out of the harmony.
std::vector<BarHarmony> analyseHarmony(const Score& score, const bool pitched[16]);

// "A", "C#", ... for a pitch class 0 (C) to 11.
const char* pitchClassName(int pitchClass);

}  // namespace score
