// Which bytes the sequencer sends in which tick, and how many samples lie
// between ticks.
#include "sound/player/song_sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/player/song_layout.h"
#include "tests/sound/player/song_bytes.h"

namespace {

// One call of tick() as the tests see it. A score tick can take several calls, so entries next to
// each other may hold the same tick number with 0 samples between them.
struct Tick {
  uint32_t tick;
  uint32_t samplesAfter;        // samples to the next tick (0 after the last)
  std::vector<uint8_t> events;  // without the end mark
};

// Runs a song's every tick.
std::vector<Tick> runAll(const std::vector<uint8_t>& song, uint32_t sampleRate = 44100) {
  // Static, so each call parses over the layout of the call before. The ticks handed back hold
  // copies of the bytes and don't depend on it.
  static SongLayout layout;
  EXPECT_EQ(parseSong(song.data(), song.size(), &layout), SongError::None);
  SongSequencer seq;
  seq.reset(&layout, sampleRate);
  std::vector<Tick> ticks;
  uint8_t buffer[kEventBufferSize];
  // The bound ends the loop even if tick() never reports the end of the song, so such a failure
  // shows up as wrong ticks and not as a hang.
  for (int guard = 0; guard < 100000; ++guard) {
    bool more = seq.tick(buffer);
    // The distance to a next tick is asked for only while there is one; the last entry gets 0
    // instead.
    Tick t{seq.currentTick(), more ? seq.samplesToNextTick() : 0, {}};
    int n = 0;
    while (buffer[n] != kEventsEnd) t.events.push_back(buffer[n++]);
    // The end mark needs a place of its own, so the events alone must stay below the buffer size.
    EXPECT_LT(n, kEventBufferSize);
    ticks.push_back(t);
    if (!more) break;
  }
  return ticks;
}

using Bytes = std::vector<uint8_t>;

TEST(SongSequencer, NotesOfOneTickShareOneStatusAfterTheProgramChange) {
  SongBytes s;
  s.header(128);
  s.emptyChannel().emptyChannel();
  s.channel({{0, 60, 100}, {0, 64, 90}, {5, 60, 0}}, 3);  // channel 2
  for (int c = 3; c < 16; ++c) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0].tick, 0u);
  // The low four bits of a status byte are the channel. The program goes out before the notes
  // although its stream is stored after them, and the second note (64, 90) follows without
  // repeating 0x92.
  EXPECT_EQ(ticks[0].events, (Bytes{0xC2, 3, 0x92, 60, 100, 64, 90}));
  EXPECT_EQ(ticks[1].tick, 5u);
  // Running status doesn't carry over from tick 0: 0x92 is sent again. The note's end is the same
  // status with velocity 0.
  EXPECT_EQ(ticks[1].events, (Bytes{0x92, 60, 0}));
}

TEST(SongSequencer, RepeatedProgramChangesAtOneTickGoOutInImmediateFollowingTicks) {
  SongBytes s;
  s.header(128);
  s.stream({{0, 60, 100}}, 2);                     // notes
  s.stream({{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, 1);  // three program changes at tick 0
  s.u32(0);
  for (int c = 0; c < 7; ++c) s.u32(0);
  for (int c = 1; c < 16; ++c) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes);
  ASSERT_EQ(ticks.size(), 3u);
  // Only one program change fits in a call, so the note sounds with program 1; programs 2 and 3
  // follow in calls of their own.
  EXPECT_EQ(ticks[0].events, (Bytes{0xC0, 1, 0x90, 60, 100}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ticks[i].tick, 0u);
  EXPECT_EQ(ticks[0].samplesAfter, 0u);  // no audio between them
  EXPECT_EQ(ticks[1].samplesAfter, 0u);
  EXPECT_EQ(ticks[1].events, (Bytes{0xC0, 2}));
  EXPECT_EQ(ticks[2].events, (Bytes{0xC0, 3}));
}

TEST(SongSequencer, StreamsOfAChannelGoOutInTheirOrderWithRunningStatus) {
  SongBytes s;
  s.header(128);
  s.emptyChannel();
  s.stream({{4, 62, 80}}, 2);      // notes
  s.stream({{4, 9, 0}}, 1);        // program
  s.stream({{4, 0x10, 0x40}}, 2);  // bend
  // The seven controller streams come in a fixed order, and the place of a stream gives the
  // controller number sent: the second sends 2 with value 20, the fifth 5 with value 50.
  for (int c = 1; c <= 7; ++c) {
    if (c == 2 || c == 5) {
      s.stream({{4, static_cast<uint8_t>(10 * c), 0}}, 1);
    } else {
      s.u32(0);
    }
  }
  for (int c = 2; c < 16; ++c) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].tick, 4u);
  // Stored order is notes, program, bend, controllers; sent order is program, controllers, bend,
  // notes. Both controllers share one 0xB1.
  EXPECT_EQ(ticks[0].events, (Bytes{0xC1, 9, 0xB1, 2, 20, 5, 50, 0xE1, 0x10, 0x40, 0x91, 62, 80}));
}

TEST(SongSequencer, ValuesAreRunningSumsModulo256) {
  // 200 then 10: the second value byte is stored as 10 - 200 (mod 256).
  SongBytes s;
  s.header(128);
  // The first value bytes are stored as 100, 159 and 197: 100 + 159 = 259 wraps to 3, and 3 + 197
  // = 200.
  s.channel({{0, 100, 127}, {1, 3, 0}, {2, 200, 1}}, 0);
  for (int c = 1; c < 16; ++c) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[1].events, (Bytes{0x90, 3, 0}));
  EXPECT_EQ(ticks[2].events, (Bytes{0x90, 200, 1}));
}

TEST(SongSequencer, AnEmptyChannelIgnoresWhatFollowsItsCount) {
  // Channel 0's count is 0; the bytes after it are channel 1's block, not
  // further streams of channel 0.
  SongBytes s;
  s.header(128);
  s.emptyChannel();
  s.channel({{2, 70, 70}}, 5);
  for (int c = 2; c < 16; ++c) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes);
  ASSERT_EQ(ticks.size(), 2u);
  // The program change sits at tick 0 and the note at tick 2, hence two ticks, both with channel
  // 1's status.
  EXPECT_EQ(ticks[0].events, (Bytes{0xC1, 5}));
  EXPECT_EQ(ticks[1].events, (Bytes{0x91, 70, 70}));
}

TEST(SongSequencer, ChannelsOfOneTickGoOutInChannelOrder) {
  SongBytes s;
  s.header(128);
  s.channel({{0, 40, 1}}, 7);
  s.channel({{0, 41, 2}}, 7);
  for (int c = 2; c < 16; ++c) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes);
  ASSERT_EQ(ticks.size(), 1u);
  // Everything of channel 0 precedes channel 1, so its note goes out before the other channel's
  // program change.
  EXPECT_EQ(ticks[0].events, (Bytes{0xC0, 7, 0x90, 40, 1, 0xC1, 7, 0x91, 41, 2}));
}

TEST(SongSequencer, AFullTickBufferDefersTheRestToTheSameTick) {
  std::vector<TestEvent> notes;
  for (int i = 0; i < 3000; ++i) notes.push_back({0, static_cast<uint8_t>(i % 128), 1});
  SongBytes s;
  s.header(128);
  s.channel(notes);
  for (int c = 1; c < 16; ++c) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes);
  ASSERT_GE(ticks.size(), 2u);
  size_t notesSent = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const Bytes& e = ticks[i].events;
    EXPECT_EQ(ticks[i].tick, 0u);
    // Zero between the parts because they belong to one tick, and zero after the last because
    // runAll stores that.
    EXPECT_EQ(ticks[i].samplesAfter, 0u);
    // Every tick opens with its own status byte; only the first has the program.
    size_t prefix = i == 0 ? 3 : 1;
    // Also keeps the subtraction below from wrapping, and demands that each call sends at least
    // one note.
    ASSERT_GT(e.size(), prefix);
    EXPECT_EQ(e[prefix - 1], 0x90);
    notesSent += (e.size() - prefix) / 2;
  }
  EXPECT_EQ(notesSent, notes.size());
}

// One tempo to check; tickStep is the distance in ticks between neighbouring notes.
struct TempoCase {
  uint32_t ticksPerBeat;
  uint32_t microsPerBeat;  // 0: no tempo event (120 beats per minute)
  uint32_t sampleRate;
  uint32_t tickStep;
};

class TickLength : public testing::TestWithParam<TempoCase> {};

// Over many ticks the samples add up to the exact time, never drifting by
// as much as one sample.
TEST_P(TickLength, SumsToTheExactTime) {
  const TempoCase& c = GetParam();
  std::vector<TestEvent> notes;
  const int count = 5000;
  for (int i = 0; i < count; ++i) notes.push_back({i * c.tickStep, 60, 1});
  SongBytes s;
  s.header(c.ticksPerBeat, c.microsPerBeat);
  s.channel(notes);
  for (int ch = 1; ch < 16; ++ch) s.emptyChannel();
  s.tail();
  auto ticks = runAll(s.bytes, c.sampleRate);
  ASSERT_EQ(ticks.size(), static_cast<size_t>(count));
  // Samples per beat times 10000. Without a tempo event at 44100 Hz that is 44100 * 5000 =
  // 220500000, or 22050 samples a beat.
  uint64_t scaled = c.microsPerBeat ? uint64_t(c.sampleRate / 100) * c.microsPerBeat
                                    : uint64_t(c.sampleRate) * 5000;
  uint64_t divisor = uint64_t(c.ticksPerBeat) * 10000;
  uint64_t sum = 0;
  for (int i = 0; i + 1 < count; ++i) {
    // The total is rounded down, not each tick. At 220.5 samples a tick the totals are 220, 441,
    // 661, so the lengths alternate between 220 and 221 and the remainder must be carried along.
    uint64_t exactAfter = uint64_t(i + 1) * c.tickStep * scaled / divisor;
    sum += ticks[i].samplesAfter;
    EXPECT_EQ(sum, exactAfter) << "tick " << i;
    // One wrong tick would put the later sums off too, so only the first is reported.
    if (sum != exactAfter) break;
  }
}

// In the last case a tick is about 0.1 samples, so most distances are 0 and the first sample falls
// after ten ticks. Its divisor, 429496 * 10000, lies just below 2^32.
INSTANTIATE_TEST_SUITE_P(
    Tempos, TickLength,
    testing::Values(TempoCase{128, 371519, 44100, 1},   // just under 128 samples a tick
                    TempoCase{128, 371519, 44100, 37},  // longer deltas
                    TempoCase{100, 0, 44100, 1},        // 120 bpm: 220.5 samples
                    TempoCase{96, 500000, 48000, 3}, TempoCase{429496, 1000000, 44100, 1}));

TEST(SongSequencer, TempoEventSetsTheScaledBeatAndSignature) {
  SongBytes s;
  s.header(128, 371519);
  s.channel({{0, 60, 1}, {1, 60, 0}});
  for (int c = 1; c < 16; ++c) s.emptyChannel();
  s.tail();
  static SongLayout layout;
  ASSERT_EQ(parseSong(s.bytes.data(), s.bytes.size(), &layout), SongError::None);
  SongSequencer seq;
  seq.reset(&layout, 44100);
  // Before the first tick the default of 120 beats per minute holds; the song's own tempo event,
  // at tick 0, takes effect inside tick().
  EXPECT_EQ(seq.samplesPerBeatScaled(), 44100u * 5000u);
  uint8_t buffer[kEventBufferSize];
  ASSERT_TRUE(seq.tick(buffer));
  EXPECT_EQ(seq.samplesPerBeatScaled(), 441u * 371519u);
  EXPECT_EQ(seq.samplesToNextTick(), 127u);  // 127.9999: the first tick is short
  ASSERT_FALSE(seq.tick(buffer));
}

}  // namespace
