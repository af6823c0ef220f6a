// Phoneme text reading for the speech sequencer.
#include "sound/speech/speech_text.h"

#include "sound/speech/speech_frames.h"

namespace speech {

namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Length of name when it is a case-insensitive prefix of text, else 0.
int prefixLength(const char* name, const char* text) {
  int i = 0;
  for (; i < 4 && name[i] != 0; ++i) {
    if (lower(text[i]) != name[i]) return 0;
  }
  return i;
}

}  // namespace

int readDurationMultiplier(const char** text) {
  const char* p = *text;
  int n = 0;
  // Saturates rather than overflowing: a longer run of digits all reads as
  // the largest multiplier, which already holds a segment for hours.
  while (*p >= '0' && *p <= '9') {
    const int digit = *p++ - '0';
    n = n > (kMaxDurationMultiplier - digit) / 10 ? kMaxDurationMultiplier : n * 10 + digit;
  }
  *text = p;
  return n == 0 ? 1 : n;
}

int matchPhoneme(const char* text, int* length) {
  for (int i = 0; i < kMatchedEntries; ++i) {
    int n = prefixLength(kPhonemes[i].name, text);
    if (n > 0) {
      *length = n;
      return i;
    }
  }
  return -1;
}

PhonemeRead readPhoneme(const char** text) {
  PhonemeRead read;
  read.multiplier = readDurationMultiplier(text);
  // A number right before a marker or the end has nothing to stretch; it
  // plays as a silence and leaves the marker for the next read.
  if (isMarkerOrEnd(**text)) {
    read.entry = kSpaceEntry;
    return read;
  }
  int length = 0;
  read.entry = matchPhoneme(*text, &length);
  if (read.entry < 0) {
    read.entry = kSpaceEntry;
    length = 1;
  }
  *text += length;
  return read;
}

}  // namespace speech
