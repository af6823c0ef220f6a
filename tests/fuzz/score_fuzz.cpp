// The score reader and song writer on arbitrary text: a score they accept
// must come out as a song the player's parser accepts.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/player/song_layout.h"
#include "sound/score/score_reader.h"
#include "sound/score/song_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  score::Score song;
  std::string error;
  if (!score::readScore(std::string(reinterpret_cast<const char*>(data), size), "fuzz.song", &song,
                        &error)) {
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (!score::writeSongData(song, &bytes, &error)) return 0;
  SongLayout layout;
  if (parseSong(bytes.data(), bytes.size(), &layout) != SongError::None) __builtin_trap();
  return 0;
}
