// Reading phoneme text: names matched as prefixes in table order, duration
// numbers, and characters that are no phoneme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/speech/speech_frames.h"
#include "sound/speech/speech_text.h"

using namespace speech;

namespace {

int entryNamed(const char* name) {
  for (int i = 0; i < kEntryCount; ++i) {
    if (std::string(kPhonemes[i].name) == name) return i;
  }
  return -1;
}

// Reads the whole text up to a marker or its end.
std::vector<PhonemeRead> readAll(const char* text) {
  std::vector<PhonemeRead> reads;
  while (!isMarkerOrEnd(*text)) reads.push_back(readPhoneme(&text));
  return reads;
}

}  // namespace

TEST(SpeechText, EntriesAreInTheirMatchingOrder) {
  EXPECT_EQ(entryNamed("sil"), 0);
  EXPECT_EQ(entryNamed("ng"), 1);
  EXPECT_EQ(entryNamed("aa"), 16);
  EXPECT_EQ(entryNamed("j"), 50);
  EXPECT_EQ(entryNamed(" "), kSpaceEntry);
  // A name that starts with an earlier entry's name could never be matched.
  for (int i = 0; i < kMatchedEntries; ++i) {
    for (int j = i + 1; j < kMatchedEntries; ++j) {
      std::string earlier = kPhonemes[i].name;
      EXPECT_NE(std::string(kPhonemes[j].name).rfind(earlier, 0), 0u)
          << earlier << " hides " << kPhonemes[j].name;
    }
  }
}

TEST(SpeechText, ReadsPhonemesAndNumbers) {
  struct Case {
    const char* text;
    std::vector<std::pair<const char*, int>> reads;  // entry name, multiplier
  };
  const Case cases[] = {
      {"3aa", {{"aa", 3}}},
      {"ng", {{"ng", 1}}},
      {"nx", {{"n", 1}, {" ", 1}}},  // x is no phoneme: a silence of its own
      {"NG", {{"ng", 1}}},
      {"sHs", {{"sh", 1}, {"s", 1}}},
      {"0aa12s", {{"aa", 1}, {"s", 12}}},
      {"silk", {{"sil", 1}, {"k", 1}}},
      {"DHAX", {{"dh", 1}, {"ax", 1}}},
      {"br4AH", {{"b", 1}, {"r", 1}, {"ah", 4}}},
      {"#", {{" ", 1}}},
      {"7", {{" ", 7}}},  // a number at the end stretches a silence
      // Runs of digits past the largest multiplier saturate, never overflow.
      {"1000000aa", {{"aa", kMaxDurationMultiplier}}},
      {"99999999999999999999aa", {{"aa", kMaxDurationMultiplier}}},
      {"2147483648s", {{"s", kMaxDurationMultiplier}}},
  };
  for (const Case& c : cases) {
    std::vector<PhonemeRead> reads = readAll(c.text);
    ASSERT_EQ(reads.size(), c.reads.size()) << c.text;
    for (size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i].entry, entryNamed(c.reads[i].first)) << c.text << " read " << i;
      EXPECT_EQ(reads[i].multiplier, c.reads[i].second) << c.text << " read " << i;
    }
  }
}

TEST(SpeechText, NeverConsumesAMarkerOrTheEnd) {
  for (const char* text : {"5!", "5_", "5"}) {
    const char* p = text;
    PhonemeRead read = readPhoneme(&p);
    EXPECT_EQ(read.entry, kSpaceEntry) << text;
    EXPECT_EQ(p, text + 1) << text;
  }
}
