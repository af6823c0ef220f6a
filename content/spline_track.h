// Keyed Kochanek–Bartels spline over one float value.
//
// The building block of the camera paths and of the animated values: keys
// sorted by time, a fixed capacity chosen at creation, and a mode that says
// what happens after the last key. Evaluation allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

// Copied as whole blocks; tension, continuity and bias shape the tangents.
struct SplineKey {
  float time;  // seconds of the track's own clock
  float value;
  float tension;
  float continuity;
  float bias;
};

enum SplineMode : uint8_t {
  Wrap = 0,      // repeats with the last key time as period
  Clamp = 1,     // holds the last value (also any unknown mode)
  PingPong = 2,  // runs back and forth
};

class SplineTrack {
 public:
  SplineTrack(uint16_t capacity, uint8_t mode);
  SplineTrack(const SplineTrack&) = delete;
  SplineTrack& operator=(const SplineTrack&) = delete;

  // Inserts in time order; a full track ignores the call and returns false.
  bool addKey(float time, float value, float tension = 0, float continuity = 0, float bias = 0);
  // Index of the key at exactly `x`, else of the first key later than `x`.
  int findKey(float x) const;
  // 0 for a track without keys. In Wrap and PingPong mode a last key time of
  // 0 or less has no period, so the track then clamps.
  float evaluate(float x) const;
  // Same mode, capacity and keys, every key moved by the two shifts.
  std::unique_ptr<SplineTrack> cloneShifted(float timeShift, float valueShift) const;
  // Maps the key times linearly onto [0, 1]; a track of fewer than two keys
  // (or with no time span) is left as it is.
  void normalizeTimes();
  // -1 when evaluate gives a finite value everywhere, else the index of the
  // first key that spoils it: a key whose time or value is not finite, or
  // the later key of the first segment whose curve leaves the float range.
  // Values that far apart (x keys at -2e38 and 2e38) overflow in their
  // differences, and the curve becomes inf - inf = NaN.
  int firstOverflowingKey() const;

  uint8_t mode;
  uint16_t count = 0;
  uint16_t capacity;
  std::unique_ptr<SplineKey[]> keys;

 private:
  float fold(float x) const;
};
