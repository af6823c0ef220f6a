// content_startup_bench: the start-up cost of the generated content, step by
// step: palette, camera paths, the four outline fonts, and the four textures
// (generation and GL upload separately). Run it on one core under Xvfb:
//   DISPLAY=:52 taskset -c 0 build/bin/content_startup_bench
// Every step runs once, as at start-up (the fonts and paths cannot be built
// twice in one process); the texture generation, which has no such state, is
// also repeated and its best run reported.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/resource_archive.h"
#include "content/camera_setup.h"
#include "content/palette.h"
#include "content/textures.h"
#include "data/embedded.h"
#include "platform/gl_window.h"
#include "render/gl_entry_points.h"
#include "render/outline_font.h"
#include "render/texture_upload.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

template <typename F>
double timeOnce(F&& f) {
  glFinish();
  const auto t0 = Clock::now();
  f();
  glFinish();
  return msSince(t0);
}

template <typename F>
double bestOf(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, timeOnce(f));
  return best;
}

struct Row {
  const char* step;
  double ms;
  bool gl;  // an upload: outside the CPU budget
};

}  // namespace

int main() {
  if (!createGlWindow("content start-up", 800, 600, false) || !loadGlEntryPoints()) {
    std::fprintf(stderr, "needs an X display with GL 2.0 and FBOs (Xvfb)\n");
    return 1;
  }
  std::vector<Row> rows;
  rows.push_back({"palette", timeOnce([] { fillPalette(); }), false});
  rows.push_back({"camera paths (mount + load)", timeOnce([] {
                    mountSizedArchive(pathArchive.bytes, pathArchive.size);
                    static ShowCamera camera;
                    setupCameraPaths(camera);
                  }),
                  false});
  rows.push_back({"fonts (4 x 255 glyph lists)", timeOnce([] { createFonts(); }), false});

  TextureImage sprite(kSpriteSize, kSpriteSize), tile(kTileSize, kTileSize),
      normals(kTileSize, kTileSize);
  std::vector<float> voxels(static_cast<size_t>(kNoiseSize) * kNoiseSize * kNoiseSize);
  rows.push_back({"sprite 64x64", timeOnce([&] { generateSprite(sprite); }), false});
  rows.push_back(
      {"noise volume 64^3", timeOnce([&] { generateNoiseVolume(voxels.data()); }), false});
  rows.push_back({"tile colour 512x512", timeOnce([&] { generateTileColor(tile); }), false});
  rows.push_back({"tile normals 512x512", timeOnce([&] { generateTileNormals(normals); }), false});
  rows.push_back({"uploads (3 x 2-D mip-mapped, 1 x 3-D)", timeOnce([&] {
                    upload(sprite);
                    uploadNoiseVolume(voxels.data());
                    upload(tile);
                    upload(normals);
                  }),
                  true});

  double cpu = 0, gl = 0;
  const Row* worst = nullptr;
  for (const Row& r : rows) {
    std::printf("%-40s %8.2f ms%s\n", r.step, r.ms, r.gl ? "  (GL upload)" : "");
    (r.gl ? gl : cpu) += r.ms;
    if (!r.gl && (!worst || r.ms > worst->ms)) worst = &r;
  }
  std::printf("%-40s %8.2f ms\n", "texture generation, best of 5", bestOf(5, [&] {
                generateSprite(sprite);
                generateNoiseVolume(voxels.data());
                generateTileColor(tile);
                generateTileNormals(normals);
              }));
  std::printf("costliest step: %s\n", worst->step);
  std::printf("content start-up: %.1f ms without uploads (goal < 300), %.1f ms uploads\n", cpu, gl);
  killGlWindow();
  return cpu < 300 ? 0 : 2;
}
