// Comb and all-pass reverb.
#include "sound/reverb.h"

#include <algorithm>
#include <cfenv>
#include <cstring>

#include "sound/wide_vectors.h"

namespace synth {

constexpr int Reverb::kCombLength[2][kCombs];
constexpr int Reverb::kAllPassLength[2][kAllPasses];

void Reverb::clear() {
  std::memset(sides, 0, sizeof sides);
}

void Reverb::set(const float* p, const RateConstants& rates) {
  const float t = 64.0f / (p[0] + 1.0f);
  const float q = t * t * rates.srFactor;
  static constexpr float kCombBase[kCombs] = {0.96638459f, 0.958186388f, 0.953783929f,
                                              0.950933158f};
  static constexpr float kAllPassBase[kAllPasses] = {0.994260073f, 0.998044729f};
  for (int c = 0; c < kCombs; ++c) combGain[c] = std::pow(kCombBase[c], q);
  for (int a = 0; a < kAllPasses; ++a) allPassGain[a] = std::pow(kAllPassBase[a], q);
  damping = p[1] / 128.0f * rates.srFactor;
  inputGain = p[3] / 128.0f;
  const float l = p[2] / 128.0f;
  lowCut = l * l * l * l * rates.srFactor;
}

namespace {

// The eight combs side by side: lane 4s + c is comb c of side s.
typedef float Combs __attribute__((vector_size(32)));
constexpr int kCombLanes = 2 * Reverb::kCombs;

static_assert(kMaxFrameSize <= 1309, "a comb reads back its own writes within a frame");

// Runs f(line, index, i, count) over the stretches of one comb's slots for
// samples [0, n), between the line's wrap points; returns the next index.
template <class Stretch>
SYNTH_SHARED_BODY int forStretches(int index, int length, int n, Stretch f) {
  for (int i = 0; i < n;) {
    const int count = std::min(n - i, length - index);
    f(index, i, count);
    i += count;
    index += count;
    if (index == length) index = 0;
  }
  return index;
}

// The combs of both sides for a frame of the send, leaving each side's sum
// of comb states per sample in sums[side]. Every line is longer than a frame, so a
// frame's reads all come before its writes: the comb inputs are read first,
// the recursions run in lanes, and the states are written back after.
SYNTH_SHARED_BODY void combsBody(Reverb& r, const float* send, float* sums, int n) {
  float input[kMaxFrameSize];
  for (int i = 0; i < n; ++i) input[i] = send[i] * r.inputGain + kEpsilon;
  alignas(32) Combs rows[kMaxFrameSize];
  float* lanes = reinterpret_cast<float*>(rows);
  for (int l = 0; l < kCombLanes; ++l) {
    const int s = l / Reverb::kCombs, c = l % Reverb::kCombs;
    const float* line = r.sides[s].comb[c];
    const float g = r.combGain[c];
    // Alternating input signs keep the combs' DC from piling up.
    const bool minus = c & 1;
    float* lane = lanes + l;
    forStretches(r.sides[s].combIndex[c], Reverb::kCombLength[s][c], n,
                 [&](int index, int i, int count) {
                   for (int j = 0; j < count; ++j) {
                     const float fed = line[index + j] * g;
                     lane[kCombLanes * (i + j)] = minus ? fed - input[i + j] : fed + input[i + j];
                   }
                 });
  }
  Combs state, damping = Combs{} + r.damping;
  for (int l = 0; l < kCombLanes; ++l) state[l] = r.sides[l / 4].combState[l % 4];
  for (int i = 0; i < n; ++i) {
    state += (rows[i] - state) * damping;
    rows[i] = state;
  }
  for (int l = 0; l < kCombLanes; ++l) {
    const int s = l / Reverb::kCombs, c = l % Reverb::kCombs;
    Reverb::Side& side = r.sides[s];
    side.combState[c] = state[l];
    float* line = side.comb[c];
    const float* lane = lanes + l;
    side.combIndex[c] = forStretches(side.combIndex[c], Reverb::kCombLength[s][c], n,
                                     [&](int index, int i, int count) {
                                       for (int j = 0; j < count; ++j)
                                         line[index + j] = lane[kCombLanes * (i + j)];
                                     });
  }
  for (int i = 0; i < n; ++i) {
    for (int s = 0; s < 2; ++s) {
      const Combs& row = rows[i];
      const int l = Reverb::kCombs * s;
      sums[s * kMaxFrameSize + i] = (((0.0f + row[l]) + row[l + 1]) + row[l + 2]) + row[l + 3];
    }
  }
}

SYNTH_WIDE_DISPATCH(combs, (Reverb & r, const float* send, float* sums, int n), (r, send, sums, n))

// The all-passes and the low cut of both sides, each a recursion of its
// own: one loop carries both so that each hides the other's latency.
void diffuse(Reverb& r, const float* sums, float* mix, int n) {
  for (int i = 0; i < n; ++i) {
    for (int s = 0; s < 2; ++s) {
      Reverb::Side& side = r.sides[s];
      float out = sums[s * kMaxFrameSize + i];
      for (int a = 0; a < Reverb::kAllPasses; ++a) {
        int& index = side.allPassIndex[a];
        float* line = side.allPass[a];
        const float d = line[index];
        const float w = out + d * r.allPassGain[a];
        line[index] = w;
        out = d - w * r.allPassGain[a];
        if (++index >= Reverb::kAllPassLength[s][a]) index = 0;
      }
      side.lowCutState += (out - side.lowCutState) * r.lowCut;
      mix[2 * i + s] += out - side.lowCutState;
    }
  }
}

}  // namespace

void Reverb::render(const float* send, float* mix, int n) {
  std::feclearexcept(FE_UNDERFLOW);
  float sums[2 * kMaxFrameSize];
  combs(*this, send, sums, n);
  diffuse(*this, sums, mix, n);
  if (std::fetestexcept(FE_UNDERFLOW)) clear();
}

}  // namespace synth
