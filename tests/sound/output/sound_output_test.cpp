// The streaming thread on a real SDL device: the dummy driver plays nothing
// but pulls from the ring at the real-time rate.
#include "sound/output/sound_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "data/embedded.h"
#include "platform/audio_device.h"
#include "sound/player/song_player.h"

namespace {

struct Counter {
  std::atomic<uint64_t> frames{0};
  std::atomic<int> calls{0};
  static void render(void* context, float* out, int count) {
    auto* self = static_cast<Counter*>(context);
    for (int i = 0; i < 2 * count; ++i) out[i] = 0.25f;
    self->frames.fetch_add(static_cast<uint64_t>(count));
    self->calls.fetch_add(1);
  }
};

void useDriver(const char* name) {
  setenv("SDL_AUDIODRIVER", name, 1);
}

void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(SoundOutput, StreamsAtTheRealTimeRate) {
  useDriver("dummy");
  Counter counter;
  ASSERT_TRUE(SoundOutput::start(Counter::render, &counter));
  EXPECT_TRUE(SoundOutput::running());
  sleepMs(300);  // let the device settle into its rhythm
  const uint64_t start = counter.frames.load();
  const auto t0 = std::chrono::steady_clock::now();
  sleepMs(1000);
  const uint64_t frames = counter.frames.load() - start;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  SoundOutput::stop();
  EXPECT_FALSE(SoundOutput::running());
  // One device block (1024 frames) of jitter at each end, plus slack for a
  // loaded machine; far from the rate the ring could hold if it ran free.
  const double expected = seconds * SoundOutput::kSampleRate;
  EXPECT_GT(static_cast<double>(frames), expected * 0.8 - 2048);
  EXPECT_LT(static_cast<double>(frames), expected * 1.2 + 2048);
  EXPECT_GT(counter.calls.load(), 10);
}

TEST(SoundOutput, NoCallbackRunsWhileTheLockIsHeld) {
  useDriver("dummy");
  Counter counter;
  ASSERT_TRUE(SoundOutput::start(Counter::render, &counter));
  sleepMs(100);
  SoundOutput::lock();
  const int before = counter.calls.load();
  sleepMs(150);
  const int during = counter.calls.load();
  SoundOutput::unlock();
  sleepMs(150);
  const int after = counter.calls.load();
  SoundOutput::stop();
  EXPECT_EQ(during, before);
  EXPECT_GT(after, during);
}

TEST(SoundOutput, AFailedStartLeavesNothingToRelease) {
  useDriver("no-such-driver");
  Counter counter;
  EXPECT_FALSE(SoundOutput::start(Counter::render, &counter));
  EXPECT_FALSE(SoundOutput::running());
  SoundOutput::lock();  // harmless without an output
  SoundOutput::unlock();
  SoundOutput::stop();
  SoundOutput::stop();
  EXPECT_EQ(counter.calls.load(), 0);
  // And a later start on a working driver still succeeds.
  useDriver("dummy");
  EXPECT_TRUE(SoundOutput::start(Counter::render, &counter));
  SoundOutput::stop();
}

// The show's arrangement: the thread streams the song at the real-time
// rate while the main thread reads the levels without a lock.
TEST(SoundOutput, StreamsTheSongAndTheLevelsMove) {
  useDriver("dummy");
  static SongPlayer player;
  player.timeBase = 1000;
  ASSERT_TRUE(player.open(songData.bytes, songData.size, SoundOutput::kSampleRate));
  ASSERT_TRUE(SoundOutput::start(renderSongPlayer, &player));
  SoundOutput::lock();
  player.play(0);
  SoundOutput::unlock();
  const auto t0 = std::chrono::steady_clock::now();
  float highest[SongPlayer::kLevelPairs] = {};
  for (int i = 0; i < 120; ++i) {  // two seconds of frames at 60 fps
    for (int slot = 0; slot < SongPlayer::kLevelSlots; ++slot) {
      float l = 0, r = 0;
      player.getChannelLevels(slot, &l, &r);
      if (slot < SongPlayer::kLevelPairs) highest[slot] = std::max(highest[slot], l + r);
      if (slot >= SongPlayer::kLevelPairs) {
        ASSERT_EQ(l + r, 0.0f);
      }
    }
    sleepMs(16);
  }
  SoundOutput::lock();
  const uint32_t tick = player.sequencer().currentTick();
  SoundOutput::unlock();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  SoundOutput::stop();
  player.close();
  EXPECT_GT(highest[16], 0.01f);  // the master
  EXPECT_GT(highest[1], 0.01f);   // the pad, which opens the song
  // 128 ticks a beat at 371519 us a beat; allow for the device's blocks and
  // a loaded machine.
  const double expectedTick = seconds / 0.371519 * 128;
  EXPECT_GT(tick, expectedTick * 0.7 - 100);
  EXPECT_LT(tick, expectedTick * 1.3 + 100);
}

TEST(AudioRing, LockSplitsAtTheRingEnd) {
  useDriver("dummy");
  ASSERT_TRUE(openAudioRing(44100));
  AudioRegions r;
  ASSERT_TRUE(lockAudioRing(65000, 1000, &r));
  EXPECT_EQ(r.firstBytes, 536u);
  EXPECT_EQ(r.secondBytes, 464u);
  ASSERT_NE(r.second, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(r.first) - reinterpret_cast<uint8_t*>(r.second), 65000);
  unlockAudioRing(r);
  ASSERT_TRUE(lockAudioRing(0, 400, &r));
  EXPECT_EQ(r.firstBytes, 400u);
  EXPECT_EQ(r.second, nullptr);
  unlockAudioRing(r);
  EXPECT_FALSE(lockAudioRing(65536, 4, &r));
  EXPECT_FALSE(lockAudioRing(0, 65540, &r));
  closeAudioRing();
  EXPECT_FALSE(lockAudioRing(0, 4, &r));
}

}  // namespace
