// speech_frames_gen OUT.cpp FRAMES.txt
// Packs the readable phoneme frame table into the delta bytes the speech
// synthesizer builds its frame table from.
#include <cstdio>

#include "tools/blob_writer.h"
#include "tools/speech/frame_table_codec.h"

namespace {

bool writeSource(const std::string& path, const std::vector<int8_t>& deltas) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
    return false;
  }
  std::fprintf(f,
               "// Generated at build time from data/speech/frames.txt; do not edit.\n"
               "#include \"sound/speech_frames.h\"\n\n"
               "namespace speech {\n\nextern const int8_t frameDeltas[kDeltaCount] = {");
  for (size_t i = 0; i < deltas.size(); ++i) {
    std::fprintf(f, "%s%d,", (i % speech::kRowCount) ? " " : "\n    ", deltas[i]);
  }
  std::fprintf(f, "\n};\n\n}  // namespace speech\n");
  bool ok = std::fclose(f) == 0;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: speech_frames_gen OUT.cpp FRAMES.txt\n");
    return 2;
  }
  std::vector<unsigned char> bytes;
  if (!readWholeFile(argv[2], bytes)) return 1;
  speech::FrameTableSource table;
  std::vector<int8_t> deltas;
  std::string error;
  if (!speech::parseFrameTable(std::string(bytes.begin(), bytes.end()), &table, &error) ||
      !speech::packFrameDeltas(table, &deltas, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return writeSource(argv[1], deltas) ? 0 : 1;
}
