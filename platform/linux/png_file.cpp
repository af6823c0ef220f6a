// PNG output through libpng.
#include "platform/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// libpng reports an error by calling this and never returning: the text is
// kept for the caller and the write unwinds by longjmp to png_jmpbuf.
void keepError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}

}  // namespace

PngWriteResult writePngFile(const char* path, int width, int height, const uint8_t* rgba) {
  PngWriteResult result;
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    result.error = std::strerror(errno);
    return result;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &result.error, keepError, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    result.error = "libpng could not start a write";
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    // Nothing with a destructor is made between here and the last libpng call.
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgba + y * stride));
    png_write_end(png, nullptr);
    result.ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(file) != 0 && result.ok) {
    result.ok = false;
    result.error = std::strerror(errno);
  }
  if (!result.ok) std::remove(path);  // nothing half-written is left behind
  return result;
}
