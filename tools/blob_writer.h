// File input and output of the build-time tools.
//
// Every output goes to a side file that takes its name only once it is
// complete, so a failed run never leaves a half-written file for the build
// to pick up. writeBlobSource writes a byte block as a C++ source defining
// one EmbeddedBlob; it includes data/embedded.h so that the definition
// matches its declaration.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The running tool's name, for its messages.
inline const char* toolName() {
#ifdef __GLIBC__
  return program_invocation_short_name;
#else
  return "vantobel";
#endif
}

// Renames a finished file over its final name; Windows' rename refuses to
// replace a file, so there the old one goes first.
inline bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  std::remove(to.c_str());
#endif
  return std::rename(from.c_str(), to.c_str()) == 0;
}

inline bool writeFileAtomically(const std::string& path, const void* data, size_t size) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(data, 1, size, f) == size;
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && replaceFile(tmp, path)) return true;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", toolName(), path.c_str(), std::strerror(errno));
  std::remove(tmp.c_str());
  return false;
}

inline bool writeFileAtomically(const std::string& path, const std::string& text) {
  return writeFileAtomically(path, text.data(), text.size());
}

inline bool writeBlobSource(const std::string& path, const std::string& symbol,
                            const std::vector<unsigned char>& bytes) {
  std::string text = "// Generated at build time; do not edit.\n#include \"data/embedded.h\"\n\n";
  text += "static const unsigned char bytes[" + std::to_string(bytes.size() + 1) + "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) text += "\n  ";
    text += std::to_string(bytes[i]) + ",";
  }
  // One trailing zero so that an empty blob is still a valid array.
  text += "0};\n\nextern const EmbeddedBlob " + symbol + " = {bytes, " +
          std::to_string(bytes.size()) + "u};\n";
  return writeFileAtomically(path, text);
}

inline bool readWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", toolName(), path.c_str(),
                 std::strerror(errno));
    return false;
  }
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  const int readError = errno;
  std::fclose(f);
  if (!ok) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", toolName(), path.c_str(),
                 std::strerror(readError));
  }
  return ok;
}
