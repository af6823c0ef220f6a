// The speech synthesizer's phoneme data: the frame table and the phoneme entries.
//
// A frame row holds the formant targets of one phoneme frame (19 values).
// The 69 rows are stored compactly as signed delta bytes, field-major, one
// running sum over all of them; each field has a scale that the sum is
// multiplied by. The delta bytes are generated at build time from the
// readable table in data/speech/ (tools/speech/). A phoneme entry names a
// phoneme and lists up to four rows that are played in turn.
#pragma once

#include <cstdint>

namespace speech {

constexpr int kRowCount = 69;
constexpr int kFieldCount = 19;
constexpr int kDeltaCount = kRowCount * kFieldCount;  // 1311

// Fields of a frame row. Levels (voicing to kLevel56) are dB-like: the gain
// is 2^((level - 70) / 6), so 70 is unity and each 6 halves it.
enum Field : int {
  kF1 = 0,  // first formant frequency (Hz)
  kB1,      // and its bandwidth (Hz)
  kF2,
  kB2,
  kF3,
  kB3,
  kFNasal,      // nasal resonance frequency (Hz); bandwidth is fixed
  kVoicing,     // level of channel 15's voices as excitation
  kAspiration,  // level of noise added to the voiced excitation
  kFrication,   // level of noise into the differentiated branch
  kBypass,      // level of the differentiated excitation passed unfiltered
  kLevel1,      // levels of formant resonators 1 to 4
  kLevel2,
  kLevel3,
  kLevel4,
  kLevelNasal,
  kLevel56,    // shared level of the two fixed high resonators
  kDuration,   // in phoneme frames
  kDominance,  // how strongly the row imposes itself on its neighbours' glides
};

// Multiplier of each field's running sum: frequencies and bandwidths are kept
// in steps of 10 or 20 Hz so that their deltas fit a signed byte.
constexpr uint8_t kFieldScale[kFieldCount] = {10, 10, 20, 10, 20, 10, 10, 1, 1, 1,
                                              1,  1,  1,  1,  1,  1,  1,  1, 1};

// Short column names, used by the data file and the generator's messages.
inline constexpr const char* kFieldNames[kFieldCount] = {"F1", "B1", "F2",  "B2",  "F3", "B3", "FN",
                                                         "AV", "AH", "AF",  "AB",  "A1", "A2", "A3",
                                                         "A4", "AN", "A56", "DUR", "DOM"};

// Rows the sequencer uses by number.
constexpr int kSilenceRow = 18;

// Produced by the build from data/speech/frames.txt.
extern const int8_t frameDeltas[kDeltaCount];

struct FrameTable {
  float rows[kRowCount][kFieldCount];
};

// Runs the field-major running sum over `deltas` into `table`.
void buildFrameTable(const int8_t* deltas, FrameTable* table);

// The table of the program, built from frameDeltas on first use and shared
// by every speech synthesizer afterwards.
const FrameTable& frameTable();

// ---- phoneme entries ------------------------------------------------------

constexpr int kEntryCount = 52;
constexpr int kMatchedEntries = 51;  // entries 0-50 are matched against text
constexpr int kSpaceEntry = 51;      // fallback for every other character
constexpr int kMaxEntryRows = 4;
constexpr int8_t kNoRow = -1;

struct PhonemeEntry {
  char name[4];                // up to 3 characters, NUL padded
  int8_t rows[kMaxEntryRows];  // played in order; kNoRow ends the list early
};

extern const PhonemeEntry kPhonemes[kEntryCount];

}  // namespace speech
