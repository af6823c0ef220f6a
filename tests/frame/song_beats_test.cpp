// Bar and beat of the embedded song: one tempo event of 371519 us per beat
// in 4/4, taken at tick 0.
#include "frame/song_beats.h"

#include <gtest/gtest.h>

#include "data/embedded.h"
#include "sound/player/song_layout.h"

namespace {

TEST(SongBeats, EmbeddedSongCountsFourBeatsToTheBar) {
  SongLayout layout;
  ASSERT_EQ(parseSong(songData.bytes, songData.size, &layout), SongError::None);
  SongBeats beats;
  beats.read(layout);
  const double beat = 0.371519;
  struct Case {
    double seconds;
    uint32_t bar, beat;
  };
  const Case cases[] = {
      {0.0, 1, 1},         {beat * 0.5, 1, 1},   {beat * 1.01, 1, 2}, {beat * 3.99, 1, 4},
      {beat * 4.01, 2, 1}, {beat * 41.5, 11, 2}, {-3.0, 1, 1},
  };
  for (const Case& c : cases) {
    const SongPosition p = beats.at(c.seconds);
    EXPECT_EQ(p.bar, c.bar) << c.seconds;
    EXPECT_EQ(p.beat, c.beat) << c.seconds;
  }
}

TEST(SongBeats, WithoutTempoEventsThePlayersDefaultHolds) {
  SongLayout layout;
  layout.ticksPerBeat = 128;
  SongBeats beats;
  beats.read(layout);
  const SongPosition p = beats.at(2.25);  // 120 bpm: beat 4.5, bar 2 beat 1
  EXPECT_EQ(p.bar, 2u);
  EXPECT_EQ(p.beat, 1u);
}

}  // namespace
