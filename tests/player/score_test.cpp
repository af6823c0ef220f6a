// The song compiler: text score to SongData bytes, read back by the player's
// own parser and sequencer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/player/song_layout.h"
#include "sound/player/song_sequencer.h"
#include "tools/song/score_reader.h"
#include "tools/song/song_writer.h"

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

struct Compiled {
  bool ok;
  std::string error;
  std::vector<uint8_t> bytes;
};

Compiled compile(const std::string& body) {
  Compiled c;
  score::Score song;
  // The writer runs only if the text was read, since && stops at the first failure. Both stages
  // report through the same string, so a test can look for a message without knowing which stage
  // refused the song.
  c.ok = score::readScore(kHeader + body, "test.song", &song, &c.error) &&
         score::writeSongData(song, &c.bytes, &c.error);
  return c;
}

// Every tick's events, as (tick, bytes without the end mark).
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ticksOf(const std::vector<uint8_t>& song) {
  static SongLayout layout;
  EXPECT_EQ(parseSong(song.data(), song.size(), &layout), SongError::None);
  SongSequencer seq;
  seq.reset(&layout, 44100);
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
  uint8_t buffer[kEventBufferSize];
  bool more = true;
  while (more) {
    // The call that returns false still delivers events, such as a last release, so its buffer is
    // copied before the loop ends. currentTick() is read after the call and names the tick of the
    // events just delivered.
    more = seq.tick(buffer);
    std::vector<uint8_t> e;
    for (int i = 0; buffer[i] != kEventsEnd; ++i) e.push_back(buffer[i]);
    out.push_back({seq.currentTick(), e});
  }
  return out;
}

using Bytes = std::vector<uint8_t>;

TEST(Score, PositionsProgramsControllersAndNotes) {
  Compiled c = compile(
      "channel 2\n"
      "  program 1:1:0 lead2\n"
      "  control 1:1:0 1 50\n"
      "  note 1:1:0 C4 0:48 100\n"
      "  note 2:2:10 E4 1:0 90   # bar 2, beat 2: (3 + 1) * 96 + 10\n"
      "end\n");
  ASSERT_TRUE(c.ok) << c.error;
  auto ticks = ticksOf(c.bytes);
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_EQ(ticks[0].first, 0u);
  // C4 is key 60. Program, controller and note of one tick keep that order, so the patch and its
  // controller are set before the note sounds.
  EXPECT_EQ(ticks[0].second, (Bytes{0xC2, 1, 0xB2, 1, 50, 0x92, 60, 100}));
  EXPECT_EQ(ticks[1].first, 48u);
  // A release is written as a note-on with velocity 0. The length 0:48 puts it 48 ticks after the
  // start.
  EXPECT_EQ(ticks[1].second, (Bytes{0x92, 60, 0}));
  EXPECT_EQ(ticks[2].first, 394u);
  EXPECT_EQ(ticks[2].second, (Bytes{0x92, 64, 90}));
  // The note starts at 394 and lasts one beat, so its release is due at 394 + 96 = 490.
  EXPECT_EQ(ticks[3].first, 490u);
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
  // A4 is key 69, and the transposition by 3 makes it 72. Inside a pattern, positions count from
  // 0:0, while the channel's bars and beats count from 1.
  EXPECT_EQ(ticks[0].second, (Bytes{0xC0, 0, 0x90, 72, 80}));
  // The first note's release and the repeat share tick 96: release first.
  EXPECT_EQ(ticks[1].first, 96u);
  // Both notes use key 72, so a release placed after the repeat would end the new note at once.
  // The status byte 0x90 stands once and serves both pairs.
  EXPECT_EQ(ticks[1].second, (Bytes{0x90, 72, 0, 72, 80}));
  EXPECT_EQ(ticks[2].first, 192u);
}

TEST(Score, HeaderGlobalsPatchesAndSpeechLandWhereThePlayerLooks) {
  Compiled c = compile("speech \"!HEH_ \"\nchannel 0\n  note 1:1:0 60 1 1\nend\n");
  ASSERT_TRUE(c.ok) << c.error;
  SongLayout layout;
  ASSERT_EQ(parseSong(c.bytes.data(), c.bytes.size(), &layout), SongError::None);
  EXPECT_EQ(layout.ticksPerBeat, 96u);
  EXPECT_EQ(layout.tempo.count, 1u);
  // 120 beats a minute are 60,000,000 / 120 = 500,000 microseconds a beat.
  EXPECT_EQ(layout.tempo.value(0).microsPerBeat, 500000u);
  EXPECT_EQ(layout.tempo.value(0).numerator, 3);
  EXPECT_EQ(layout.globalsSize, 23u);
  EXPECT_EQ(layout.globals[patch::kReverbTime], 40);
  EXPECT_TRUE(patchTableIsSound(layout.patches, layout.patchSize));
  EXPECT_EQ(layout.patches[0], 8);  // two programs
  // The blank before the closing quote belongs to the text and has to survive.
  EXPECT_STREQ(layout.speechTexts[0], "!HEH_ ");
}

TEST(Score, MistakesNameTheirLine) {
  struct Case {
    const char* body;
    const char* expected;  // part of the message
  };
  // The two huge octaves probe integer overflow. With key = 12 * (octave + 1), the first product
  // is 12 * 2^63, which wraps to 0 in 64 bits. The second key is -2^63 + 7, whose low 32 bits are
  // 7. Either would pass as a key from 0 to 127 if the range were checked after wrapping or
  // narrowing.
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
        Case{"channel 0\n  note 1:1:0 C4 1 1\n", "no \"end\""}, Case{"speech \"open\n", "quote"}}) {
    Compiled r = compile(c.body);
    EXPECT_FALSE(r.ok) << c.body;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
  }
}

}  // namespace
