// A song file as the show and vantobel-song open it, played for a moment
// from the start or after a seek (the input's size picks which), with every
// sample required to be finite: one NaN reaches the shared buses for good.
#include <cmath>
#include <cstdint>

#include "sound/player/song_player.h"

namespace {

// Static: the player carries the synth's whole memory.
SongPlayer player;
float buffer[2 * 1024];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  player.timeBase = 1000;
  if (!player.open(data, uint32_t(size), 44100)) return 0;
  const uint32_t startMs = size % 3 == 0 ? 0 : uint32_t(size * 2654435761u % 20000);
  player.play(startMs);
  for (int block = 0; block < 3; ++block) {
    player.renderAudio(buffer, 1024, false);
    for (float x : buffer) {
      if (!std::isfinite(x)) __builtin_trap();
    }
  }
  player.close();
  return 0;
}
