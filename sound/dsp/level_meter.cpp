// Level meters side by side: one lane per meter side.
#include "sound/dsp/level_meter.h"

#include <algorithm>

#include "sound/lanes/rows.h"

// For the whole unit: the compiler reports the instantiations at its end.
#pragma GCC diagnostic ignored "-Wpsabi"  // see lanes/rows.h

namespace synth {

namespace {

constexpr int kMetersPerGroup = kLanes / 2;

// Row i holds sample i of every meter's buffer, left and right side by side.
void gatherPairs(LaneRows& rows, const float* const* buffers, int meters, int n) {
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    for (int k = 0; k < meters; k += 2) {
      V4 a, b;
      std::memcpy(&a, buffers[k] + 2 * i, 16);
      std::memcpy(&b, buffers[k + 1] + 2 * i, 16);
      const V4 first = __builtin_shuffle(a, b, M4{0, 1, 4, 5});
      const V4 second = __builtin_shuffle(a, b, M4{2, 3, 6, 7});
      std::memcpy(rows.row[i].v + 2 * k, &first, 16);
      std::memcpy(rows.row[i + 1].v + 2 * k, &second, 16);
    }
  }
  for (; i < n; ++i) {
    for (int k = 0; k < meters; ++k) {
      rows.row[i].v[2 * k] = buffers[k][2 * i];
      rows.row[i].v[2 * k + 1] = buffers[k][2 * i + 1];
    }
  }
}

struct MeterBody {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(const LaneRows& rows, int& n, LaneFloats& levels) {
    typedef typename LaneInts<V>::I I;
    V level[P];
    for (int h = 0; h < P; ++h) level[h] = part<V>(levels, h);
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        I bits = part<I>(rows.row[i], h) & 0x7FFFFFFF;
        V magnitude;
        std::memcpy(&magnitude, &bits, sizeof magnitude);
        // std::max(level, magnitude): the first unless it is less.
        level[h] = (level[h] < magnitude ? magnitude : level[h]) * LevelMeter::kDecay;
      }
    }
    for (int h = 0; h < P; ++h) setPart(levels, h, level[h]);
  }
};

void measureGroup(LevelMeter* const* meters, const float* const* buffers, int used, int n) {
  const float* in[kMetersPerGroup];
  LaneFloats levels;
  for (int k = 0; k < kMetersPerGroup; ++k) {
    in[k] = k < used ? buffers[k] : kSilentRow;
    levels.v[2 * k] = k < used ? meters[k]->level[0] : 0.0f;
    levels.v[2 * k + 1] = k < used ? meters[k]->level[1] : 0.0f;
  }
  LaneRows rows;
  gatherPairs(rows, in, std::min(kMetersPerGroup, coveredLanes(2 * used) / 2), n);
  runLanes<MeterBody>(2 * used, rows, n, levels);
  for (int k = 0; k < used; ++k) {
    meters[k]->level[0] = levels.v[2 * k];
    meters[k]->level[1] = levels.v[2 * k + 1];
  }
}

}  // namespace

void measureLevels(LevelMeter* const* meters, const float* const* buffers, int count, int n) {
  for (int first = 0; first < count; first += kMetersPerGroup) {
    measureGroup(meters + first, buffers + first, std::min(kMetersPerGroup, count - first), n);
  }
}

}  // namespace synth
