// Picture sizes and the layouts of the picture in its window.
#include "content/picture_size.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kMaxPictureHeight = kMaxPictureWidth * 9 / 16;
// Larger numbers are refused as no size at all, before any arithmetic.
constexpr long kMaxDimension = 1000000;

bool parseDimension(const char* text, char** end, long* out) {
  if (*text < '0' || *text > '9') return false;  // no sign, no space
  errno = 0;
  *out = std::strtol(text, end, 10);
  return errno == 0 && *out <= kMaxDimension;
}

}  // namespace

bool parsePictureSize(const char* text, const char* what, PictureSize* size, std::string* error) {
  const std::string quoted = std::string(what) + " " + text;
  char* end = nullptr;
  long w = 0, h = 0;
  bool ok = parseDimension(text, &end, &w) && (*end == 'x' || *end == 'X');
  if (ok) ok = parseDimension(end + 1, &end, &h) && *end == 0;
  if (!ok) {
    *error = std::string(what) + " wants WIDTHxHEIGHT, for example 1920x1080, not \"" + text + "\"";
    return false;
  }
  if (w * 9 != h * 16) {
    // A width that is no multiple of 16 has no whole 16:9 height.
    *error = quoted + ": the picture is 16:9, " +
             (w % 16 == 0
                  ? "so " + std::to_string(w) + " wide is " + std::to_string(w * 9 / 16) + " high"
                  : std::string("so the width is a multiple of 16"));
    return false;
  }
  if (w < kMinPictureWidth || w > kMaxPictureWidth) {
    *error = quoted + ": sizes go from " + std::to_string(kMinPictureWidth) + "x" +
             std::to_string(kMinPictureWidth * 9 / 16) + " to " + std::to_string(kMaxPictureWidth) +
             "x" + std::to_string(kMaxPictureHeight);
    return false;
  }
  size->width = static_cast<int>(w);
  size->height = static_cast<int>(h);
  return true;
}

PictureSize fitPicture(int width, int height) {
  int steps = width / 16 < height / 9 ? width / 16 : height / 9;
  if (steps > kMaxPictureWidth / 16) steps = kMaxPictureWidth / 16;
  if (steps < 1) steps = 1;
  PictureSize p;
  p.width = 16 * steps;
  p.height = 9 * steps;
  return p;
}

int shadowMapSize(const PictureSize& picture) {
  constexpr int kBase = 2048;
  constexpr int kLargest = 8192;
  // Nearest in log scale: the next power of two once the scale passes the
  // geometric middle, sqrt(2) times the last one.
  int size = kBase;
  float scale = pictureScale(picture.width);
  while (size < kLargest && scale * scale > 2.0f) {
    size *= 2;
    scale *= 0.5f;
  }
  return size;
}

void layOutLetterboxed(const PictureSize& picture, DisplayConfig* c) {
  c->targetWidth = picture.width;
  c->targetHeight = picture.height;
  c->windowWidth = picture.width;
  c->windowHeight = picture.height * 4 / 3;
}

void layOutWindowed(const PictureSize& picture, DisplayConfig* c) {
  layOutLetterboxed(picture, c);
  c->windowHeight = picture.height;
  c->fullscreen = 0;
}

void layOutDesktop(int desktopWidth, int desktopHeight, DisplayConfig* c) {
  layOutLetterboxed(fitPicture(desktopWidth, desktopHeight), c);
  c->windowWidth = desktopWidth;
  c->windowHeight = desktopHeight;
  c->fullscreen = 1;
}
