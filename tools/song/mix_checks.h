// The mixing checks on rendered songs: the spoken name against the music,
// syllable by syllable, and the harmony heard at every chord change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/score/score.h"
#include "tools/song/mix_analysis.h"

namespace mix {

// The band the voice's words are understood in.
constexpr double kSpeechLowHz = 300, kSpeechHighHz = 4000;
// What a spoken syllable needs over the music in that band.
constexpr double kMinimumVoiceRatioDb = 12;
// A vowel lands on the beat when it is this close to an eighth note: half
// a sixteenth at the song's tempo.
constexpr double kVowelSlack = 0.046;

struct Syllable {
  uint32_t tick;         // of the note that speaks it
  double start, end;     // the note, show seconds
  double vowel;          // where its vowel reaches full voice
  double vowelFromGrid;  // vowel minus the nearest eighth note, seconds
  uint32_t gridTick;     // that eighth note
  double ratioDb;        // voice over music in the speech band, over the note
};

// Each note of `channel` as a syllable: the voice from `solo`, the music
// from `music` (the same score with every other channel). The difference of
// a full render and the solo is not the music: which synth voice speaks, and
// so its carrier's phase, depends on what else plays.
std::vector<Syllable> measureSyllables(const Audio& music, const Audio& solo,
                                       const score::Score& song, int channel);

// A chord change and the share of the heard energy (pitch classes in
// 130 Hz to 4 kHz) that lies off the new chord, in its first beat and in
// the rest of its bar.
struct Change {
  uint32_t bar;  // from 0
  std::string from, to;
  double firstBeatOff, restOff;  // 0 to 1
};

// A change may carry this much more off-chord share in its first beat than
// in the rest of its bar.
constexpr double kChangeSlack = 0.05;

std::vector<Change> measureChanges(const Audio& audio, const score::Score& song,
                                   const bool pitched[16]);

}  // namespace mix
