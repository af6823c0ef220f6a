// compile_song SCORE.song OUT.cpp SYMBOL   (build time: an embedded source)
// compile_song SCORE.song --binary OUT.bin (a SongData file for vantobel-song)
//
// Reads a song's text form and writes its SongData bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "sound/score/score_reader.h"
#include "sound/score/song_writer.h"
#include "tools/blob_writer.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: compile_song SCORE.song OUT.cpp SYMBOL\n"
                 "       compile_song SCORE.song --binary OUT.bin\n");
    return 2;
  }
  std::vector<unsigned char> text;
  if (!readWholeFile(argv[1], text)) return 1;
  score::Score song;
  std::string error;
  std::vector<uint8_t> bytes;
  if (!score::readScore(std::string(text.begin(), text.end()), argv[1], &song, &error) ||
      !score::writeSongData(song, &bytes, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (std::string(argv[2]) == "--binary") {
    return writeFileAtomically(argv[3], bytes.data(), bytes.size()) ? 0 : 1;
  }
  return writeBlobSource(argv[2], argv[3], bytes) ? 0 : 1;
}
