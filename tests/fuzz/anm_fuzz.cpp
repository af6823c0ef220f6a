// The .anm loader on arbitrary bytes, and the loaded path evaluated before,
// inside and far past its keys, in each of the track modes. A path the
// loader accepts must give finite points.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "content/camera_path.h"
#include "content/spline_track.h"

namespace {

const double kTimes[] = {-1e30, -1.0, 0.0, 0.25, 1.0, 7.5, 156.0, 1e6, 3e38};

void evaluateTracks(CameraPath& path) {
  for (ValueSource* component : {path.x, path.y, path.z}) {
    auto* track = dynamic_cast<TrackValue*>(component);
    if (!track || !track->track) continue;
    for (uint8_t mode : {Wrap, Clamp, PingPong}) {
      track->track->mode = mode;
      for (double t : kTimes) (void)track->value(t, 0.01);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = parseCameraPath(data, uint32_t(size));
  if (!path) return 0;
  for (double t : kTimes) {
    const Vec4 p = path->value(t, 0.01);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
  }
  auto shifted = path->cloneShifted(2.5f, 1.0f, -1.0f, 0.5f);
  for (double t : kTimes) (void)shifted->value(t, 0.01);
  evaluateTracks(*path);
  return 0;
}
