// Playback through the synth: silence before play, seeking, fades, the
// Ended state with its tails, and the level slots.
#include "sound/player/song_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sound/synth/patch_layout.h"
#include "tests/sound/player/song_bytes.h"

namespace {

// One audible patch: a saw with a long release, through the reverb.
patch::PatchBuilder sawPatch() {
  patch::PatchBuilder saw;
  saw.set("osc1.mode", 1);
  saw.set("osc1.color", 127);
  saw.set("osc1.volume", 64);
  saw.set("env1.release", 100);
  saw.set("channel.volume", 100);
  saw.polyphony(4);
  return saw;
}

std::vector<uint8_t> tableOf(const patch::PatchBuilder& p) {
  patch::PatchTableBuilder table;
  table.add(p);
  return table.bytes();
}

patch::GlobalsBuilder reverbGlobals() {
  patch::GlobalsBuilder globals;
  globals.set("reverb.time", 80);
  globals.set("reverb.volume", 60);
  return globals;
}

// A note from tick 0 to tick `length`, on channel 0 and, one beat later, on
// channel 1; 120 beats per minute, 100 ticks per beat (220.5 samples a tick).
std::vector<uint8_t> twoNoteSong(uint32_t length = 100,
                                 const patch::PatchBuilder& patch = sawPatch(),
                                 const patch::GlobalsBuilder& globals = reverbGlobals()) {
  SongBytes s;
  s.header(100);
  s.channel({{0, 60, 100}, {length, 60, 0}});
  s.channel({{100, 67, 100}, {100 + length, 67, 0}});
  for (int c = 2; c < 16; ++c) s.emptyChannel();
  std::vector<uint8_t> g = globals.bytes();
  std::vector<uint8_t> table = tableOf(patch);
  s.u32(static_cast<uint32_t>(g.size())).raw(g);
  s.u32(static_cast<uint32_t>(table.size())).raw(table);
  s.u32(0);
  return s.bytes;
}

float peak(const std::vector<float>& b) {
  float p = 0;
  for (float x : b) p = std::max(p, std::fabs(x));
  return p;
}

struct Fixture {
  std::vector<uint8_t> song = twoNoteSong();
  std::unique_ptr<SongPlayer> player{new SongPlayer};
  explicit Fixture(bool open = true) {
    if (open) {
      EXPECT_TRUE(player->open(song.data(), static_cast<uint32_t>(song.size()), 44100));
    }
  }
  std::vector<float> render(int frames, bool mix = false, float fill = 0.0f) {
    std::vector<float> b(2 * frames, fill);
    player->renderAudio(b.data(), frames, mix);
    return b;
  }
};

TEST(SongPlayer, SilentUntilPlayAndAudibleAfter) {
  Fixture f;
  EXPECT_TRUE(f.player->opened());
  EXPECT_EQ(f.player->state(), PlayState::Stopped);
  EXPECT_FALSE(f.player->isPlaying());
  EXPECT_EQ(peak(f.render(4410, false, 9.0f)), 0.0f);
  f.player->play(0);
  EXPECT_TRUE(f.player->isPlaying());
  EXPECT_GT(peak(f.render(4410)), 0.01f);
}

TEST(SongPlayer, NotOpenedRendersSilenceAndIgnoresControls) {
  Fixture f(false);
  f.player->play(0);
  f.player->stop(100);
  EXPECT_FALSE(f.player->isPlaying());
  EXPECT_EQ(peak(f.render(1000, false, 5.0f)), 0.0f);
  std::vector<float> mixed = f.render(1000, true, 0.5f);
  EXPECT_EQ(mixed.front(), 0.5f);
  EXPECT_EQ(mixed.back(), 0.5f);
  // A refused song leaves the player closed too.
  std::vector<uint8_t> bad = f.song;
  bad.resize(bad.size() - 3);
  EXPECT_FALSE(f.player->open(bad.data(), static_cast<uint32_t>(bad.size()), 44100));
  EXPECT_FALSE(f.player->opened());
  EXPECT_EQ(f.player->lastError(), SongError::Truncated);
}

TEST(SongPlayer, StopAtOnceWritesZerosOrLeavesTheMixAlone) {
  Fixture f;
  f.player->play(0);
  f.render(2000);
  f.player->stop(0);
  EXPECT_EQ(f.player->state(), PlayState::Stopped);
  EXPECT_EQ(peak(f.render(500, false, 3.0f)), 0.0f);
  std::vector<float> mixed = f.render(500, true, 0.25f);
  for (float x : mixed) ASSERT_EQ(x, 0.25f);
}

TEST(SongPlayer, FadeOutLastsTheGivenTimeAndThenStops) {
  // 500 ms at 44100 Hz: 22050 frames. Measured on a mix buffer of ones over
  // which the synth adds its own output, so the gain is visible directly.
  Fixture f;
  f.player->play(0);
  f.player->stop(500);
  EXPECT_TRUE(f.player->isPlaying());
  std::vector<float> head = f.render(22040);
  EXPECT_EQ(f.player->state(), PlayState::Playing);
  // The volume steps down in floats: a few frames of rounding over 22050.
  EXPECT_NEAR(f.player->volume(), 10.0f / 22050, 5.0f / 22050);
  f.render(20);
  EXPECT_EQ(f.player->state(), PlayState::Stopped);
  EXPECT_EQ(f.player->volume(), 0.0f);
  // The fade is linear: the envelope of the output falls with the volume.
  EXPECT_EQ(peak(f.render(100, false, 1.0f)), 0.0f);
  std::vector<float> mixed = f.render(100, true, 0.5f);
  EXPECT_EQ(mixed[0], 0.5f);  // a finished fade no longer scales the mix
}

TEST(SongPlayer, FadeScalesSamplesLinearly) {
  Fixture f;
  f.player->play(0);
  f.player->stop(0);
  // Stopped: rendering with mix leaves the ones alone, so the buffer shows
  // the fade's gain by itself.
  f.player->stop(10);  // 441 frames
  std::vector<float> b = f.render(441, true, 1.0f);
  EXPECT_FLOAT_EQ(b[0], 1.0f);
  EXPECT_NEAR(b[2 * 220], 1.0f - 220.0f / 441, 1e-5);
  EXPECT_NEAR(b[2 * 440 + 1], 1.0f / 441, 1e-5);
}

TEST(SongPlayer, EndedKeepsRenderingTheTails) {
  Fixture f;
  f.player->play(0);
  // Both notes end by tick 200 (44100 samples); render past it.
  f.render(44100 + 300);
  EXPECT_EQ(f.player->state(), PlayState::Ended);
  EXPECT_FALSE(f.player->isPlaying());
  // Release and reverb still sound, and then die away.
  EXPECT_GT(peak(f.render(2000)), 1e-3f);
  f.render(44100 * 8);
  EXPECT_LT(peak(f.render(2000)), peak(f.render(1)) + 1e-3f);
  f.player->stop(0);
  EXPECT_EQ(peak(f.render(100, false, 1.0f)), 0.0f);
}

// The seek sends every event before the start to the synth and leaves the
// player exactly where an uninterrupted render would be.
TEST(SongPlayer, PlayWithAStartTimeMatchesRenderingFromZero) {
  for (uint32_t startMs : {1u, 250u, 499u, 500u, 501u, 1000u, 1234u}) {
    Fixture seek, straight;
    seek.player->play(startMs);
    straight.player->play(0);
    const int skip = static_cast<int>(uint64_t(startMs) * 44100 / 1000);
    straight.render(skip);
    // A tick due exactly at the start runs before the next sample in both.
    seek.render(1);
    straight.render(1);
    EXPECT_EQ(seek.player->sequencer().currentTick(), straight.player->sequencer().currentTick())
        << startMs;
    EXPECT_EQ(seek.player->state(), straight.player->state()) << startMs;
    if (straight.player->isPlaying()) {
      EXPECT_EQ(seek.player->samplesToNextEvent(), straight.player->samplesToNextEvent())
          << startMs;
    }
  }
}

TEST(SongPlayer, PlayPastTheEndEndsTheSong) {
  Fixture f;
  f.player->play(60000);
  EXPECT_EQ(f.player->state(), PlayState::Ended);
}

TEST(SongPlayer, LevelSlotsFollowTheSynth) {
  Fixture f;
  f.player->play(0);
  f.render(8000);  // channel 0 sounds, channel 1 not yet
  float l, r;
  f.player->getChannelLevels(0, &l, &r);
  EXPECT_GT(l + r, 0.0f);
  f.player->getChannelLevels(1, &l, &r);
  EXPECT_EQ(l + r, 0.0f);
  f.player->getChannelLevels(16, &l, &r);  // the master
  EXPECT_GT(l + r, 0.0f);
  for (int slot : {17, 20, 31, -1, 32, 1000}) {
    l = r = 7.0f;
    f.player->getChannelLevels(slot, &l, &r);
    EXPECT_EQ(l, 0.0f) << slot;
    EXPECT_EQ(r, 0.0f) << slot;
  }
}

TEST(SongPlayer, BlockSizeDoesNotChangeTheOutput) {
  Fixture a, b;
  a.player->play(0);
  b.player->play(0);
  std::vector<float> whole = a.render(30000);
  std::vector<float> pieces;
  for (int n : {1, 127, 128, 129, 926, 735, 5000}) {
    std::vector<float> part = b.render(n);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  std::vector<float> rest = b.render(30000 - static_cast<int>(pieces.size() / 2));
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  ASSERT_EQ(pieces.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(pieces[i], whole[i]) << i;
}

TEST(SongPlayer, RenderAdapterFillsWithoutMixing) {
  Fixture f;
  std::vector<float> b(200, 4.0f);
  renderSongPlayer(f.player.get(), b.data(), 100);
  EXPECT_EQ(peak(b), 0.0f);
}

}  // namespace

// A song file can hold bytes the score compiler never writes; above 127 the
// curves leave their range (a pan's square root of a negative, resonance
// past zero damping, cut and reverb coefficients above 1). Such a byte plays
// exactly as 127 does.
TEST(SongPlayer, ParameterBytesAbove127PlayAs127) {
  struct Case {
    const char* name;
    bool global;
  };
  const Case cases[] = {{"pan", false},           {"filter1.resonance", false},
                        {"reverb.damping", true}, {"reverb.lowCut", true},
                        {"lowCut", true},         {"highCut", true}};
  auto renderWith = [](const Case& c, uint8_t value) {
    patch::PatchBuilder p = sawPatch();
    p.set("filter1.mode", 1);
    patch::GlobalsBuilder g = reverbGlobals();
    if (c.global) {
      g.set(c.name, value);
    } else {
      p.set(c.name, value);
    }
    const std::vector<uint8_t> song = twoNoteSong(100, p, g);
    std::unique_ptr<SongPlayer> player(new SongPlayer);
    EXPECT_TRUE(player->open(song.data(), uint32_t(song.size()), 44100));
    player->play(0);
    std::vector<float> b(2 * 22050);
    player->renderAudio(b.data(), 22050, false);
    return b;
  };
  for (const Case& c : cases) {
    const std::vector<float> top = renderWith(c, 127);
    ASSERT_GT(peak(top), 0.01f) << c.name;
    for (uint8_t wide : {128, 255})
      EXPECT_EQ(renderWith(c, wide), top) << c.name << " " << int(wide);
  }
}
