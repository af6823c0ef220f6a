// Camera paths: keyed x, y, z tracks loaded from the `.anm` files of the path
// archive, plus the fixed point used at the end of the show.
//
// `.anm` layout (little-endian, no header): three channel blocks x, y, z, each
// a u32 key count (at most 128) followed by count pairs of f32 time, f32
// value. The three counts must be equal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "content/spline_track.h"
#include "content/value_source.h"

// A spline track played on the show clock from a start offset.
class TrackValue : public ValueSource {
 public:
  explicit TrackValue(std::unique_ptr<SplineTrack> track = nullptr) : track(std::move(track)) {}
  // The track at float(t - offset); 0 without a track.
  float value(double t, double dt) override;
  void start(double t, double offset0) override { offset = t - offset0; }

  std::unique_ptr<SplineTrack> track;  // may be absent
  double offset = 0;                   // show time at which the track's time 0 lies
};

class CameraPath : public VectorSource {
 public:
  CameraPath() = default;
  // Takes ownership of the three tracks as TrackValues.
  CameraPath(std::unique_ptr<SplineTrack> tx, std::unique_ptr<SplineTrack> ty,
             std::unique_ptr<SplineTrack> tz);

  // (x, y, z, 1) at t - offset; an absent component gives 0.
  Vec4 value(double t, double dt) override;
  void start(double t, double offset0) override { offset = t - offset0; }
  // A new path (offset 0) whose tracks are copies of this one's, moved in
  // time by timeShift and in space by (dx, dy, dz). Components that are not
  // keyed tracks stay absent in the copy.
  std::unique_ptr<CameraPath> cloneShifted(float timeShift, float dx, float dy, float dz) const;

  double offset = 0;
  ValueSource* x = nullptr;
  ValueSource* y = nullptr;
  ValueSource* z = nullptr;

 private:
  std::unique_ptr<TrackValue> owned_[3];
};

// A point that never moves; `start` does nothing.
class FixedPoint : public VectorSource {
 public:
  explicit FixedPoint(const Vec4& p) : point(p) {}
  Vec4 value(double, double) override { return point; }

  Vec4 point;
};

constexpr uint32_t kMaxPathKeys = 128;
// Every loaded track has room for this many keys beyond those of its file.
constexpr uint16_t kPathKeySpare = 10;

// Parses one `.anm` block of bytes; null when a count is missing, above
// 128, when pairs run past the end, when the three counts differ, when a
// channel's key times do not rise strictly, or when a channel's curve would
// leave the float range (SplineTrack::firstOverflowingKey). The reason goes
// to *error when it is given.
std::unique_ptr<CameraPath> parseCameraPath(const unsigned char* bytes, uint32_t size,
                                            std::string* error = nullptr);
// Looks `name` up in the path archive and parses it; null when absent or
// malformed, with the name and the reason on standard error. The path is
// owned by the caller (the show keeps it for the run).
std::unique_ptr<CameraPath> loadCameraPath(const char* name);
