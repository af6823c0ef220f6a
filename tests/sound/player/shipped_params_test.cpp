// The shipped song's patches and globals with each parameter byte in turn at
// 0, 127 and 255: every variant plays finite samples. Each channel plays its
// own program from the first tick, so every patch sounds in the short render.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "data/embedded.h"
#include "sound/player/song_player.h"
#include "sound/synth/patch_layout.h"
#include "tests/sound/player/song_bytes.h"

namespace {

uint32_t readU32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// The shipped globals and patch table under a score of one long note per
// channel; `globalsAt` and `patchesAt` say where they lie in the bytes.
struct ShippedSound {
  std::vector<uint8_t> song;
  size_t globalsAt = 0, globalsSize = 0, patchesAt = 0;
  std::vector<uint32_t> recordOffsets;

  ShippedSound() {
    SongLayout layout;
    EXPECT_EQ(parseSong(songData.bytes, songData.size, &layout), SongError::None);
    const uint32_t programs = readU32(layout.patches) / 4;
    SongBytes s;
    s.header(layout.ticksPerBeat);
    for (int c = 0; c < 16; ++c) {
      s.channel({{0, 48, 127}, {100000, 48, 0}}, uint8_t(c % programs));
    }
    s.u32(layout.globalsSize);
    globalsAt = s.bytes.size();
    globalsSize = layout.globalsSize;
    s.raw({layout.globals, layout.globals + layout.globalsSize});
    s.u32(layout.patchSize);
    patchesAt = s.bytes.size();
    s.raw({layout.patches, layout.patches + layout.patchSize});
    s.u32(0);
    song = s.bytes;
    for (uint32_t p = 0; p < programs; ++p)
      recordOffsets.push_back(readU32(layout.patches + 4 * p));
  }

  // Every parameter byte: the globals, then each patch's voice and channel bytes.
  std::vector<size_t> parameterBytes() const {
    std::vector<size_t> at;
    for (size_t i = 0; i < globalsSize && i < size_t(kSynthGlobalBytes); ++i)
      at.push_back(globalsAt + i);
    for (uint32_t offset : recordOffsets) {
      for (int i = 0; i < patch::kPolyphonyOffset; ++i) at.push_back(patchesAt + offset + i);
    }
    return at;
  }
};

TEST(ShippedSong, EveryParameterByteAtItsEndsPlaysFiniteSamples) {
  const ShippedSound shipped;
  std::unique_ptr<SongPlayer> player(new SongPlayer);
  std::vector<float> out(2 * 1024);
  std::vector<uint8_t> song = shipped.song;
  for (size_t at : shipped.parameterBytes()) {
    const uint8_t kept = song[at];
    for (uint8_t value : {0, 127, 255}) {
      song[at] = value;
      ASSERT_TRUE(player->open(song.data(), uint32_t(song.size()), 44100));
      player->play(0);
      player->renderAudio(out.data(), 1024, false);
      for (float x : out) ASSERT_TRUE(std::isfinite(x)) << "byte " << at << " at " << int(value);
    }
    song[at] = kept;
  }
}

}  // namespace
