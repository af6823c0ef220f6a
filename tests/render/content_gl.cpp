// Window, context and entry points for the content GL tests.
#include "tests/render/content_gl.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/gl_window.h"
#include "render/gl_entry_points.h"

// Opens the test window on the first call and remembers the outcome, so a failure is repeated to
// later callers without a second attempt. Entry points are loaded after the window, whose context
// they need. The other functions turn float images into 8-bit pictures and name the files they go
// to.
bool openContentGlContext() {
  static bool tried = false;
  static bool ok = false;
  if (tried) return ok;
  tried = true;
  ok = createGlWindow("Vantobel content tests", 800, 600, false) && loadGlEntryPoints();
  return ok;
}

std::string contentImagePath(const char* name) {
  // The parent comes first because mkdir makes one level at a time; an existing directory fails
  // harmlessly.
  mkdir("test-output", 0755);
  mkdir("test-output/content", 0755);
  return std::string("test-output/content/") + name;
}

CapturedImage toCaptured(const TextureImage& image, bool opaque) {
  CapturedImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(4 * static_cast<size_t>(image.width) * image.height);
  auto byte = [](float v) {
    // Clamping keeps the cast in range, and the added half rounds to nearest: 0.5 gives 127.5 +
    // 0.5 = 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Vec4& p = image.at(x, image.height - 1 - y);
      uint8_t* o = &out.rgba[4 * (static_cast<size_t>(y) * image.width + x)];
      o[0] = byte(p.x);
      o[1] = byte(p.y);
      o[2] = byte(p.z);
      o[3] = opaque ? 255 : byte(p.w);
    }
  }
  return out;
}
