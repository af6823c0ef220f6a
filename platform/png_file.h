// PNG files through libpng: an 8-bit RGBA picture, top row first, written
// whole. The same pixels give the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>

struct PngWriteResult {
  bool ok = false;
  std::string error;  // why the file was not written (the system's or libpng's words)
};

// Creates or truncates `path`, and removes it again when the write fails.
// `rgba` holds width * height pixels of four bytes, rows packed without
// padding.
PngWriteResult writePngFile(const char* path, int width, int height, const uint8_t* rgba);
