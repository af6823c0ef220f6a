// PNG files through libpng.
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>

// Writes tightly packed 8-bit RGBA rows, first row at the top, as a PNG, and returns true only if
// creating, encoding and closing the file all succeed.
bool writePngFile(const char* path, int width, int height, const uint8_t* rgba) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // libpng reports errors by longjmp; nothing with a destructor lives here.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(4) * width * y));
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  // Success and failure both arrive here, so whichever of the two structures exists is released.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Buffered bytes may be written only now, so a full disk can first show here.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}
