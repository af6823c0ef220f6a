// Key insertion, key search and Kochanek–Bartels evaluation.
#include "content/spline_track.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

SplineTrack::SplineTrack(uint16_t capacity_, uint8_t mode_)
    : mode(mode_), capacity(capacity_), keys(new SplineKey[capacity_]()) {}

bool SplineTrack::addKey(float time, float value, float tension, float continuity, float bias) {
  if (count >= capacity) return false;
  int p = count == 0 ? 0 : findKey(time);
  for (int i = count; i > p; --i) keys[i] = keys[i - 1];
  keys[p] = SplineKey{time, value, tension, continuity, bias};
  ++count;
  return true;
}

// Signed indices on purpose: with unsigned 16-bit bounds a time before the
// first key would wrap `hi` around and read far past the array.
int SplineTrack::findKey(float x) const {
  int lo = 0;
  int hi = count - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (keys[mid].time > x) {
      hi = mid - 1;
    } else if (keys[mid].time < x) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  return lo;
}

namespace {

constexpr float kMaxFoldSteps = 1024.0f;

}  // namespace

float SplineTrack::fold(float x) const {
  const float last = keys[count - 1].time;
  if (!(x > last)) return x;
  if (mode == Wrap || mode == PingPong) {
    if (!(last > 0)) return last;  // no period to fold by
    const float periods = x / last;
    // Floats from 2^24 on are even integers.
    const bool odd = periods < 16777216.0f && (static_cast<int32_t>(periods) & 1);
    const bool backwards = mode == PingPong && odd;
    // Subtracting one period at a time is how the paths were timed; far past
    // the end, or with a period below the float step of x (where x − last
    // is x again), the remainder is taken at once instead.
    if (periods > kMaxFoldSteps) {
      x = std::fmod(x, last);
      if (x == 0) x = last;
    }
    while (x > last) x -= last;
    return backwards ? last - x : x;
  }
  return last;
}

float SplineTrack::evaluate(float x) const {
  if (count == 0) return 0.0f;
  x = fold(x);
  const SplineKey& lastKey = keys[count - 1];
  if (x >= lastKey.time) return lastKey.value;
  if (x <= keys[0].time) return keys[0].value;

  const int i = findKey(x);
  const int e = i > 0 ? i - 1 : 0;
  const int c = e + 1;
  const SplineKey& ke = keys[e];
  const SplineKey& kc = keys[c];
  const float pe = ke.value;
  const float pc = kc.value;
  const float prev = e > 0 ? keys[e - 1].value : pe;
  const float next = c < count - 1 ? keys[c + 1].value : pc;

  // Two keys at one time (a malformed track) make a step, not 0/0.
  const float span = kc.time - ke.time;
  const float s = span > 0 ? (x - ke.time) / span : 1.0f;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h01 = 3 * s2 - 2 * s3;
  const float h10 = s3 - 2 * s2 + s;
  const float h11 = s3 - s2;

  // Tangents are deliberately not rescaled for unequal key spacing.
  const float td = (1 - ke.tension) / 2 *
                   ((1 + ke.continuity) * (1 + ke.bias) * (pe - prev) +
                    (1 - ke.continuity) * (1 - ke.bias) * (pc - pe));
  const float ts = (1 - kc.tension) / 2 *
                   ((1 - kc.continuity) * (1 + kc.bias) * (pc - pe) +
                    (1 + kc.continuity) * (1 - kc.bias) * (next - pc));
  return h00 * pe + h10 * td + h01 * pc + h11 * ts;
}

namespace {

// Below the largest float by more than the rounding of the few float steps
// that evaluate takes on the way, so a bound that stays under it in double
// stays finite in float too.
constexpr double kFloatLimit = FLT_MAX * 0.999;
// The largest |h10| and |h11| over s in [0, 1] (at s = 1/3 and 2/3).
constexpr double kTangentWeight = 4.0 / 27.0;

bool withinFloat(double v) {
  return std::fabs(v) <= kFloatLimit;  // false for NaN
}

// |tangent| of one key from its two neighbouring differences, or infinity
// when a step of it already leaves the float range.
double tangentBound(double tension, double inner, double outer, double d0, double d1) {
  const double half = (1 - tension) / 2;
  const double a = inner * d0, b = outer * d1;
  const double tangent = half * (a + b);
  for (double v : {half, inner, outer, a, b, a + b, tangent})
    if (!withinFloat(v)) return HUGE_VAL;
  return std::fabs(tangent);
}

}  // namespace

int SplineTrack::firstOverflowingKey() const {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(keys[i].time) || !std::isfinite(keys[i].value)) return i;
  // The jump itself first: that is the key to move.
  for (int i = 1; i < count; ++i) {
    if (!withinFloat(double(keys[i].value) - keys[i - 1].value)) return i;
    if (!withinFloat(double(keys[i].time) - keys[i - 1].time)) return i;
  }
  for (int e = 0; e + 1 < count; ++e) {
    const int c = e + 1;
    const SplineKey& ke = keys[e];
    const SplineKey& kc = keys[c];
    const double pe = ke.value, pc = kc.value;
    const double prev = e > 0 ? keys[e - 1].value : pe;
    const double next = c < count - 1 ? keys[c + 1].value : pc;
    // The same terms as evaluate's tangents, in double.
    const double td = tangentBound(ke.tension, (1.0 + ke.continuity) * (1.0 + ke.bias),
                                   (1.0 - ke.continuity) * (1.0 - ke.bias), pe - prev, pc - pe);
    const double ts = tangentBound(kc.tension, (1.0 - kc.continuity) * (1.0 + kc.bias),
                                   (1.0 + kc.continuity) * (1.0 - kc.bias), pc - pe, next - pc);
    // h00 + h01 = 1 with both in [0, 1]: every partial sum of the curve
    // stays within this.
    const double curve = std::max(std::fabs(pe), std::fabs(pc)) + kTangentWeight * (td + ts);
    if (!withinFloat(curve)) return c;
  }
  return -1;
}

std::unique_ptr<SplineTrack> SplineTrack::cloneShifted(float timeShift, float valueShift) const {
  auto copy = std::make_unique<SplineTrack>(capacity, mode);
  copy->count = count;
  for (int i = 0; i < count; ++i) {
    copy->keys[i] = keys[i];
    copy->keys[i].time += timeShift;
    copy->keys[i].value += valueShift;
  }
  return copy;
}

void SplineTrack::normalizeTimes() {
  if (count < 2) return;
  const float first = keys[0].time;
  const float span = keys[count - 1].time - first;
  if (!(span > 0)) return;
  const float k = 1.0f / span;
  for (int i = 0; i < count; ++i) keys[i].time = (keys[i].time - first) * k;
}
