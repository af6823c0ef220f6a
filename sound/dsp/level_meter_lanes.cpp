// Level meters side by side in vector lanes: one lane per meter side.
#include "sound/dsp/level_meter.h"

#include <algorithm>

#include "sound/lanes/rows.h"

namespace synth {

namespace {

// Follows the peaks of many stereo meters, a group at a time, with a meter's two sides in adjacent
// lanes. For each group the stored levels go into lanes, the buffers are turned into rows, one
// loop runs the peak-and-decay step, and the levels return to their meters for the next call.
constexpr int kMetersPerGroup = kLanes / 2;

struct MeterRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int first, const LaneRows& rows, int& n, LaneFloats& levels) {
    V level[P];
    for (int h = 0; h < P; ++h) level[h] = at<V>(levels, first + h);
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) meterStep(at<V>(rows.row[i], first + h), level[h]);
    }
    for (int h = 0; h < P; ++h) at<V>(levels, first + h) = level[h];
  }
};

void measureGroup(LevelMeter* const* meters, const float* const* buffers, int used, int n,
                  LaneRows& rows) {
  const float* in[kMetersPerGroup];
  LaneFloats levels;
  for (int k = 0; k < kMetersPerGroup; ++k) {
    // Slots past the used meters read silence at level 0, so every pointer is valid even if more
    // lanes are filled than the meters need.
    in[k] = k < used ? buffers[k] : kSilentRow;
    levels.v[2 * k] = k < used ? meters[k]->level[0] : 0.0f;
    levels.v[2 * k + 1] = k < used ? meters[k]->level[1] : 0.0f;
  }
  toRows<2>(rows, in, std::min(kLanes, coveredLanes(2 * used)), n);
  runParts<MeterRows>(0, 2 * used, rows, n, levels);
  for (int k = 0; k < used; ++k) {
    meters[k]->level[0] = levels.v[2 * k];
    meters[k]->level[1] = levels.v[2 * k + 1];
  }
}

}  // namespace

void measureLevels(LevelMeter* const* meters, const float* const* buffers, int count, int n,
                   LaneScratch& scratch) {
  // With four meters to a group, ten would run as 4, 4 and 2. The groups share one set of rows, so
  // they must run one after another.
  for (int first = 0; first < count; first += kMetersPerGroup) {
    measureGroup(meters + first, buffers + first, std::min(kMetersPerGroup, count - first), n,
                 scratch.rows[0]);
  }
}

}  // namespace synth
