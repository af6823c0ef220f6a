// Still images as PNG files: 8-bit RGBA, top row first.
#pragma once

#include <cstdint>

// Writes width x height pixels (4 bytes each, rows packed) to `path`,
// replacing what is there. False when the file cannot be written in full.
bool writePngFile(const char* path, int width, int height, const uint8_t* rgba);
