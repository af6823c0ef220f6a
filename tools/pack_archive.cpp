// pack_archive OUT.cpp SYMBOL DIR NAME...
//
// Packs the named files of DIR into one resource archive and embeds it.
// Layout (little-endian u32, no padding): count; per entry offset, size and
// the zero-terminated name; then the files' bytes in entry order, each offset
// counted from the end of the table.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/blob_writer.h"

static void putU32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: pack_archive OUT.cpp SYMBOL DIR [NAME...]\n");
    return 2;
  }
  const std::string dir = argv[3];
  std::vector<std::string> names(argv + 4, argv + argc);
  std::vector<std::vector<unsigned char>> files(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!readWholeFile(dir + "/" + names[i], files[i])) return 1;
  }
  std::vector<unsigned char> archive;
  putU32(archive, static_cast<uint32_t>(names.size()));
  uint32_t offset = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    putU32(archive, offset);
    putU32(archive, static_cast<uint32_t>(files[i].size()));
    archive.insert(archive.end(), names[i].begin(), names[i].end());
    archive.push_back(0);
    offset += static_cast<uint32_t>(files[i].size());
  }
  for (const auto& f : files) archive.insert(archive.end(), f.begin(), f.end());
  return writeBlobSource(argv[1], argv[2], archive) ? 0 : 1;
}
