// The reverb's combs in vector lanes, one comb to a lane, alongside both
// sides' all-passes and low cuts.
#include <algorithm>
#include <cfenv>
#include <cstring>

#include "sound/dsp/reverb.h"
#include "sound/lanes/rows.h"

namespace synth {

namespace {

// The eight combs side by side: lane 4s + c is comb c of side s.
constexpr int kCombLanes = 2 * Reverb::kCombs;
static_assert(kCombLanes == kGroupLanes, "the combs fill a group's rows");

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

// Each comb's input for a frame of the send, comb c of side s in
// fed[4s + c]: the comb's line read and the send with the comb's sign.
// Every comb line is longer than a frame, so a frame's comb reads all come
// before its writes.
struct CombInputs {
  template <class Build>
  static SYNTH_SHARED_BODY void run(const Reverb& r, const float* send, float* const* fed,
                                    const int& n) {
    float input[kMaxFrameSize];
    for (int i = 0; i < n; ++i) input[i] = send[i] * r.inputGain + kEpsilon;
    for (int l = 0; l < kCombLanes; ++l) {
      const int s = l / Reverb::kCombs, c = l % Reverb::kCombs;
      const float* line = r.sides[s].comb[c];
      const float g = r.combGain[c];
      // Alternating input signs keep the combs' DC from piling up.
      const bool minus = c & 1;
      float* out = fed[l];
      forStretches(r.sides[s].combIndex[c], Reverb::kCombLength[s][c], n,
                   [&](int index, int i, int count) {
                     const float* in = input + i;
                     float* o = out + i;
                     const float* from = line + index;
                     if (minus) {
                       for (int j = 0; j < count; ++j) combFeed<true>(from[j], g, in[j], o[j]);
                     } else {
                       for (int j = 0; j < count; ++j) combFeed<false>(from[j], g, in[j], o[j]);
                     }
                   });
    }
  }
};

// The comb recursions in lanes, row by row in place, alongside both sides'
// all-passes and low cuts: each recursion hides the others' latency.
struct CombsAndDiffusion {
  template <typename V, int P>
  static SYNTH_SHARED_BODY void run(int first, Reverb& r, GroupRows& rows, float*& mix,
                                    const int& n) {
    constexpr int w = int(sizeof(V) / sizeof(float));
    V state[P];
    const V damping = V{} + r.damping;
    for (int h = 0; h < P; ++h) {
      for (int k = 0; k < w; ++k) {
        const int l = (first + h) * w + k;
        state[h][k] = r.sides[l / Reverb::kCombs].combState[l % Reverb::kCombs];
      }
    }
    ReverbDiffusion diffusion(r);
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        V& fed = at<V>(rows.row[i], first + h);
        combStep(fed, damping, state[h]);
        fed = state[h];
      }
      for (int s = 0; s < 2; ++s) {
        auto comb = [&](int c) {
          const int l = Reverb::kCombs * s + c;
          return state[l / w][l % w];
        };
        const float sum = (((0.0f + comb(0)) + comb(1)) + comb(2)) + comb(3);
        mix[2 * i + s] += diffusion.run(s, sum);
      }
    }
    diffusion.store(r);
    for (int h = 0; h < P; ++h) {
      for (int k = 0; k < w; ++k) {
        const int l = (first + h) * w + k;
        r.sides[l / Reverb::kCombs].combState[l % Reverb::kCombs] = state[h][k];
      }
    }
  }
};

// The comb states of a frame into the lines.
void writeCombs(Reverb& r, const float* const* states, int n) {
  for (int l = 0; l < kCombLanes; ++l) {
    const int s = l / Reverb::kCombs, c = l % Reverb::kCombs;
    Reverb::Side& side = r.sides[s];
    float* line = side.comb[c];
    side.combIndex[c] = forStretches(
        side.combIndex[c], Reverb::kCombLength[s][c], n,
        [&](int index, int i, int count) { std::memcpy(line + index, states[l] + i, count * 4); });
  }
}

}  // namespace

void Reverb::render(const float* send, float* mix, int n, LaneScratch& scratch) {
  std::feclearexcept(FE_UNDERFLOW);
  float* lanes[kCombLanes];
  for (int l = 0; l < kCombLanes; ++l) lanes[l] = scratch.sides[l];
  static_assert(kCombLanes % 4 == 0, "rows move in whole parts");
  GroupRows& rows = scratch.groups[0];
  dispatch<CombInputs>(*this, send, lanes, n);
  toRows<1>(rows, lanes, kCombLanes, n);
  runParts<CombsAndDiffusion, kGroupLanes>(0, kCombLanes, *this, rows, mix, n);
  fromRows<1>(rows, lanes, kCombLanes, n);
  writeCombs(*this, lanes, n);
  if (std::fetestexcept(FE_UNDERFLOW)) clear();
}

}  // namespace synth
