// speech_frames_gen OUT.cpp FRAMES.txt
// Packs the readable phoneme frame table into the delta bytes the speech
// synthesizer builds its frame table from.
#include <cstdio>

#include "tools/blob_writer.h"
#include "tools/speech/frame_table_codec.h"

namespace {

bool writeSource(const std::string& path, const std::vector<int8_t>& deltas) {
  std::string text =
      "// Generated at build time from data/speech/frames.txt; do not edit.\n"
      "#include \"sound/speech/speech_frames.h\"\n\n"
      "namespace speech {\n\nextern const int8_t frameDeltas[kDeltaCount] = {";
  for (size_t i = 0; i < deltas.size(); ++i) {
    text += (i % speech::kRowCount) ? " " : "\n    ";
    text += std::to_string(deltas[i]) + ",";
  }
  text += "\n};\n\n}  // namespace speech\n";
  return writeFileAtomically(path, text);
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
