// embed_bytes OUT.cpp SYMBOL INPUT
// Embeds one file's bytes into the executable as an EmbeddedBlob.
#include <cstdio>

#include "tools/blob_writer.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed_bytes OUT.cpp SYMBOL INPUT\n");
    return 2;
  }
  std::vector<unsigned char> bytes;
  if (!readWholeFile(argv[3], bytes)) return 1;
  return writeBlobSource(argv[1], argv[2], bytes) ? 0 : 1;
}
