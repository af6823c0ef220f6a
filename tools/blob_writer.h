// Writes a byte block as a C++ source defining one EmbeddedBlob.
//
// Shared by the build-time packers; the generated file includes
// data/embedded.h so that the definition matches its declaration.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline bool writeBlobSource(const std::string& path, const std::string& symbol,
                            const std::vector<unsigned char>& bytes) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
    return false;
  }
  std::fprintf(f, "// Generated at build time; do not edit.\n#include \"data/embedded.h\"\n\n");
  std::fprintf(f, "static const unsigned char bytes[%zu] = {", bytes.size() + 1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::fprintf(f, "%s%u,", (i % 20) ? "" : "\n  ", bytes[i]);
  }
  // One trailing zero so that an empty blob is still a valid array.
  std::fprintf(f, "0};\n\nextern const EmbeddedBlob %s = {bytes, %zuu};\n", symbol.c_str(),
               bytes.size());
  bool ok = std::fclose(f) == 0;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

inline bool readWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) std::fprintf(stderr, "error reading %s\n", path.c_str());
  return ok;
}
