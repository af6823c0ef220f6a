// The song compiler: text score to SongData bytes, read back by the player's
// own parser and sequencer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/player/song_layout.h"
#include "sound/player/song_sequencer.h"
#include "sound/score/score_reader.h"
#include "sound/score/song_writer.h"

namespace {

const char kHeader[] =
    "ticksPerBeat 96\n"
    "meter 3/4\n"
    "tempo 1:1:0 120 3/4 8\n"
    "global reverb.time 40\n"
    "patch lead\n"
    "  polyphony 3\n"
    "  osc1.mode 2\n"
    "  route controller1 +32 filter1.cutoff\n"
    "end\n"
    "patch lead2 from lead\n"
    "  osc1.mode 1\n"
    "end\n";

// The bytes mean something only when ok is true; otherwise error says which step failed.
struct Compiled {
  bool ok;
  std::string error;
  std::vector<uint8_t> bytes;
};

Compiled compile(const std::string& body) {
  Compiled c;
  score::Score song;
  // The writer runs only if reading succeeded, so error keeps the message of the first step that
  // failed.
  c.ok = score::readScore(kHeader + body, "test.song", &song, &c.error) &&
         score::writeSongData(song, &c.bytes, &c.error);
  return c;
}

// Every tick's events, as (tick, bytes without the end mark).
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ticksOf(const std::vector<uint8_t>& song) {
  // Static, so each call overwrites the layout of the one before; the sequencer pointing at it is
  // local and the result holds copies.
  static SongLayout layout;
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(parseSong(song.data(), song.size(), &layout), SongError::None);
  SongSequencer seq;
  seq.reset(&layout, 44100);
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
  uint8_t buffer[kEventBufferSize];
  bool more = true;
  while (more) {
    // The call that returns false still fills the buffer, so its events are collected before the
    // loop ends.
    more = seq.tick(buffer);
    std::vector<uint8_t> e;
    for (int i = 0; buffer[i] != kEventsEnd; ++i) e.push_back(buffer[i]);
    out.push_back({seq.currentTick(), e});
  }
  return out;
}

using Bytes = std::vector<uint8_t>;

// With 96 ticks a beat and three beats a bar, the notes start at 0, 394 and 576 and last 48, 96
// and 10 ticks, which makes six ticks with events: 0, 48, 394, 490, 576 and 586.
TEST(Score, PositionsProgramsControllersAndNotes) {
  Compiled c = compile(
      "channel 2\n"
      "  program 1:1:0 lead2\n"
      "  control 1:1:0 1 50\n"
      "  note 1:1:0 C4 0:48 100\n"
      "  note 2:2:10 E4 1:0 90   # bar 2, beat 2: (3 + 1) * 96 + 10\n"
      "  note 3:1:0 F#3 0:10 70 #a comment right after the sharp\n"
      "end\n");
  ASSERT_TRUE(c.ok) << c.error;
  auto ticks = ticksOf(c.bytes);
  ASSERT_EQ(ticks.size(), 6u);
  EXPECT_EQ(ticks[0].first, 0u);
  // Program, then controller, then note: the patch and its setting must be in place before the
  // note starts. The low half of each status byte is the channel, 2.
  EXPECT_EQ(ticks[0].second, (Bytes{0xC2, 1, 0xB2, 1, 50, 0x92, 60, 100}));
  EXPECT_EQ(ticks[1].first, 48u);
  // A release is a note-on with velocity 0, and a new tick states its status byte again.
  EXPECT_EQ(ticks[1].second, (Bytes{0x92, 60, 0}));
  EXPECT_EQ(ticks[2].first, 394u);
  EXPECT_EQ(ticks[2].second, (Bytes{0x92, 64, 90}));
  EXPECT_EQ(ticks[3].first, 490u);
  EXPECT_EQ(ticks[4].first, 576u);
  EXPECT_EQ(ticks[4].second, (Bytes{0x92, 54, 70}));
}

TEST(Score, PatternsRepeatAndTransposeAndReleasesComeFirst) {
  Compiled c = compile(
      "pattern p\n"
      "  note 0:0 A4 1:0 80\n"
      "end\n"
      "channel 0\n"
      "  program 1:1:0 lead\n"
      "  play p 1:1:0 times 2 every 1:0 transpose 3\n"
      "end\n");
  ASSERT_TRUE(c.ok) << c.error;
  auto ticks = ticksOf(c.bytes);
  ASSERT_EQ(ticks.size(), 3u);
  // A4 is 69, and transposing by 3 gives 72.
  EXPECT_EQ(ticks[0].second, (Bytes{0xC0, 0, 0x90, 72, 80}));
  // The first note's release and the repeat share tick 96: release first.
  EXPECT_EQ(ticks[1].first, 96u);
  // Both events share one 0x90, since the status is not repeated within a tick. In the other order
  // the release would cut off the repeat just started.
  EXPECT_EQ(ticks[1].second, (Bytes{0x90, 72, 0, 72, 80}));
  EXPECT_EQ(ticks[2].first, 192u);
}

// Controller 7 values as the player sends them, with their ticks.
std::vector<std::pair<uint32_t, int>> volumeSteps(const std::vector<uint8_t>& song) {
  std::vector<std::pair<uint32_t, int>> steps;
  for (const auto& [tick, bytes] : ticksOf(song)) {
    // The bound i + 1 < size skips empty ticks and keeps the value byte in range.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
      // Requiring the status of channel 1 just before the 7 keeps a note, velocity or value of 7
      // from counting as a controller.
      if (bytes[i] == 7 && (i == 0 || bytes[i - 1] == 0xB1)) steps.push_back({tick, bytes[i + 1]});
    }
  }
  return steps;
}

TEST(Score, RampsGlideInSingleStepsAndEndOnTheirValue) {
  struct Case {
    const char* line;
    uint32_t start, end;
    int from, to;
    size_t events;
  };
  // A slow fade gets one event per value; a ramp shorter than its value
  // range gets one event per tick instead, never two in one tick.
  for (Case c : {Case{"  ramp 2:1:0 1:0:0 7 100 40\n", 288, 576, 100, 40, 61},
                 Case{"  ramp 1:1:0 0:10 7 0 127\n", 0, 10, 0, 127, 11},
                 Case{"  ramp 1:1:0 3:0 7 5 9\n", 0, 288, 5, 9, 5}}) {
    // The note is needed because a channel without notes is refused; its four bars outlast the
    // ramps.
    Compiled compiled =
        compile(std::string("channel 1\n  note 1:1:0 C4 4:0:0 90\n") + c.line + "end\n");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    auto steps = volumeSteps(compiled.bytes);
    ASSERT_EQ(steps.size(), c.events) << c.line;
    EXPECT_EQ(steps.front(), std::make_pair(c.start, c.from)) << c.line;
    EXPECT_EQ(steps.back(), std::make_pair(c.end, c.to)) << c.line;
    for (size_t i = 1; i < steps.size(); ++i) {
      EXPECT_GT(steps[i].first, steps[i - 1].first) << c.line;
      // Allows the average step, rounded down, plus one. For 0 to 127 in 11 events that is 127 /
      // 10 + 1 = 13; for 100 to 40 in 61 events it is 2.
      EXPECT_LE(std::abs(steps[i].second - steps[i - 1].second),
                std::abs(c.to - c.from) / int(c.events - 1) + 1)
          << c.line;
    }
  }
}

// Transpositions add up through the nesting: 60 + 1 = 61 for the first hit, 60 - 2 + 1 = 59 for
// the repeats. Offsets add too: 288 for bar 2, then 288 more for 1:0:0 inside the pattern.
TEST(Score, PatternsPlayEarlierPatternsShiftedAndTransposed) {
  Compiled c = compile(
      "pattern hit\n"
      "  note 0:0 C4 0:10 80\n"
      "end\n"
      "pattern twoBars\n"
      "  play hit 0:0\n"
      "  play hit 1:0:0 times 2 every 0:48 transpose -2\n"
      "end\n"
      "channel 0\n"
      "  play twoBars 2:1:0 transpose 1\n"
      "end\n");
  ASSERT_TRUE(c.ok) << c.error;
  std::vector<std::pair<uint32_t, Bytes>> ons;
  for (const auto& tick : ticksOf(c.bytes)) {
    // Releases come first in a tick, so a last byte other than 0 is the velocity of a note that
    // starts.
    if (tick.second.size() >= 3 && tick.second.back() != 0) ons.push_back(tick);
  }
  // Bar 2 at three beats of 96 ticks a bar; the repeats are 48 ticks apart.
  ASSERT_EQ(ons.size(), 3u);
  EXPECT_EQ(ons[0], std::make_pair(288u, Bytes{0x90, 61, 80}));
  EXPECT_EQ(ons[1], std::make_pair(576u, Bytes{0x90, 59, 80}));
  EXPECT_EQ(ons[2], std::make_pair(624u, Bytes{0x90, 59, 80}));
}

TEST(Score, HeaderGlobalsPatchesAndSpeechLandWhereThePlayerLooks) {
  Compiled c = compile("speech \"!HEH_ \"\nchannel 0\n  note 1:1:0 60 1 1\nend\n");
  ASSERT_TRUE(c.ok) << c.error;
  SongLayout layout;
  ASSERT_EQ(parseSong(c.bytes.data(), c.bytes.size(), &layout), SongError::None);
  EXPECT_EQ(layout.ticksPerBeat, 96u);
  EXPECT_EQ(layout.tempo.count, 1u);
  // 60,000,000 microseconds a minute / 120 beats.
  EXPECT_EQ(layout.tempo.value(0).microsPerBeat, 500000u);
  EXPECT_EQ(layout.tempo.value(0).numerator, 3);
  EXPECT_EQ(layout.globalsSize, 23u);
  EXPECT_EQ(layout.globals[patch::kReverbTime], 40);
  EXPECT_TRUE(patchTableIsSound(layout.patches, layout.patchSize));
  // The table opens with one four-byte offset per program, so the first record starts at 4 * 2 =
  // 8.
  EXPECT_EQ(layout.patches[0], 8);  // two programs
  EXPECT_STREQ(layout.speechTexts[0], "!HEH_ ");
}

TEST(Score, MistakesNameTheirLine) {
  struct Case {
    const char* body;
    const char* expected;  // part of the message
  };
  // The two huge octaves, times twelve semitones, do not fit in a signed 64-bit integer; they must
  // be refused, not wrap round to a valid note. Velocity 0 is refused because the player's stream
  // uses it for releases.
  for (Case c :
       {Case{"channel 0\n  note 1:4:0 C4 1 1\nend\n", "test.song:14:"},  // 3 beats a bar
        Case{"channel 16\nend\n", "channel"},
        Case{"channel 0\n  note 1:1:0 H4 1 1\nend\n", "note name"},
        Case{"channel 0\n  note 1:1:0 C9223372036854775807 1 1\nend\n", "outside 0 to 127"},
        Case{"channel 0\n  note 1:1:0 Cb-768614336404564651 1 1\nend\n", "outside 0 to 127"},
        Case{"channel 0\n  note 1:1:0 C4 1 0\nend\n", "velocity"},
        Case{"channel 0\n  control 1:1:0 8 1\nend\n", "controller"},
        Case{"channel 0\n  program 1:1:0 nothing\nend\n", "unknown patch"},
        Case{"patch x\n  osc9.mode 1\nend\n", "unknown parameter"},
        Case{"channel 0\n  play q 1:1:0\nend\n", "unknown pattern"},
        Case{"channel 0\n  control 1:1:0 7 1\nend\n", "no notes"},
        Case{"pattern p\n  play p 0:0\nend\n", "itself"},
        Case{"channel 0\n  note 1:1:0 C4 1 1\n  ramp 1:1:0 0 7 0 9\nend\n", "ramp"},
        Case{"channel 0\n  note 1:1:0 C4 1 1\n", "no \"end\""}, Case{"speech \"open\n", "quote"}}) {
    Compiled r = compile(c.body);
    EXPECT_FALSE(r.ok) << c.body;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
  }
}

}  // namespace
