// anm_compile IN.txt OUT.anm
//
// Turns a readable camera path (content/path_source.h: one key per line,
// time x y z) into the `.anm` file the path archive packs. A path the show
// could not evaluate is refused with its file and line, and nothing is
// written.
#include <cstdio>
#include <string>
#include <vector>

#include "content/path_source.h"
#include "tools/blob_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: anm_compile IN.txt OUT.anm\n");
    return 2;
  }
  std::vector<unsigned char> text;
  if (!readWholeFile(argv[1], text)) return 1;
  std::vector<unsigned char> anm;
  std::string error;
  if (!compilePathSource(std::string(text.begin(), text.end()), argv[1], &anm, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return writeFileAtomically(argv[2], anm.data(), anm.size()) ? 0 : 1;
}
