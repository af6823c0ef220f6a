// The song's levels rendered ahead for a run-through: each frame's row is
// what a player rendering the song between the frames, as a capture does,
// leaves in its level slots; and a run abandoned early ends at once.
#include <gtest/gtest.h>

#include <memory>

#include "content/frame_state.h"
#include "data/embedded.h"
#include "frame/seek_sound.h"
#include "sound/output/sound_output.h"
#include "sound/player/song_player.h"

namespace {

constexpr int kFps = 60;
constexpr uint32_t kTimeBase = 1000;

uint64_t samplesBefore(uint32_t frame) {
  return static_cast<uint64_t>(frame) * SoundOutput::kSampleRate / kFps;
}

TEST(SeekSound, RowsEqualTheLevelsOfARenderBetweenTheFrames) {
  constexpr uint32_t kFrames = 240;  // 4 s: the intro's first notes and levels
  SeekSound seek;
  seek.start(songData.bytes, songData.size, kTimeBase, kFrames, kFps);

  auto reference = std::make_unique<SongPlayer>();
  reference->timeBase = kTimeBase;
  reference->open(songData.bytes, songData.size, SoundOutput::kSampleRate);
  reference->play(0);
  std::unique_ptr<float[]> mix(new float[2 * 1024]);
  bool anyLevel = false;
  for (uint32_t n = 0; n < kFrames; ++n) {
    reference->renderAudio(mix.get(), static_cast<int>(samplesBefore(n + 1) - samplesBefore(n)),
                           false);
    const float* row = seek.levelsAfter(n);
    for (int slot = 0; slot < kLevelSlots; ++slot) {
      float left = 0, right = 0;
      reference->getChannelLevels(slot, &left, &right);
      ASSERT_EQ(row[slot], left) << "frame " << n << " slot " << slot;
      ASSERT_EQ(row[kLevelSlots + slot], right) << "frame " << n << " slot " << slot;
      anyLevel = anyLevel || left != 0;
    }
  }
  EXPECT_TRUE(anyLevel) << "the span compared holds no sound";
  reference->close();
}

TEST(SeekSound, StopsEarlyWithoutRenderingTheRest) {
  constexpr uint32_t kWholeShow = 156 * kFps;
  SeekSound seek;
  seek.start(songData.bytes, songData.size, kTimeBase, kWholeShow, kFps);
  seek.levelsAfter(10);
  seek.stop();
  EXPECT_GE(seek.rowsReady(), 11u);
  EXPECT_LT(seek.rowsReady(), kWholeShow);
}

}  // namespace
