// Reading phoneme text: duration numbers, phoneme names and markers.
//
// Texts are plain NUL-terminated strings such as "!DHAX_ !kwIH_k". The
// sequencer reads them one phoneme at a time with these helpers.
#pragma once

namespace speech {

constexpr char kWaitNoteOn = '!';
constexpr char kWaitNoteOff = '_';

inline bool isMarkerOrEnd(char c) {
  return c == kWaitNoteOn || c == kWaitNoteOff || c == 0;
}

constexpr int kMaxDurationMultiplier = 1000000;

// Reads an optional decimal number at *text and advances past it. Returns the
// number (at most kMaxDurationMultiplier), or 1 when there is none or it is 0.
int readDurationMultiplier(const char** text);

// The first entry among the matched ones whose name is a case-insensitive
// prefix of text, with the length of its name; -1 when none matches.
int matchPhoneme(const char* text, int* length);

// Reads one phoneme (after an optional number) and advances past it.
// Characters that are no phoneme are consumed alone and read as the space
// entry. A marker or the end of the text is never consumed here.
struct PhonemeRead {
  int entry;
  int multiplier;
};
PhonemeRead readPhoneme(const char** text);

}  // namespace speech
