// Noise generators in lanes.
#include "sound/dsp/oscillator_lanes.h"

#include <algorithm>

#include "sound/lanes/rows.h"

namespace synth {

namespace {

struct NoiseLanes {
  LaneWords seed, ring, active;
  LaneFloats f, d, g, low, band;
  LaneRange lanes;  // the lanes that hold a noise oscillator

  void load(int lane, const Oscillator& o) {
    seed.v[lane] = o.seed;
    ring.v[lane] = (o.ring & 1) ? ~0u : 0u;
    active.v[lane] = ~0u;
    f.v[lane] = o.noiseCutoff;
    d.v[lane] = o.noiseDamping;
    g.v[lane] = o.gain;
    low.v[lane] = o.noiseLow;
    band.v[lane] = o.noiseBand;
    lanes.add(lane);
  }
  // The oscillator after n samples of the lane's noise.
  void store(int lane, Oscillator& o, int n) const {
    o.seed = seed.v[lane];
    o.noiseLow = low.v[lane];
    o.noiseBand = band.v[lane];
    o.phase += uint32_t(n) * o.increment;  // noise keeps the phase running
  }
};

struct NoiseRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int first, LaneRows& rows, int& n, NoiseLanes& st) {
    typedef typename Bits<V>::U U;
    typedef typename Bits<V>::I I;
    U seed[P];
    V low[P], band[P];
    for (int h = 0; h < P; ++h) {
      seed[h] = at<U>(st.seed, first + h);
      low[h] = at<V>(st.low, first + h), band[h] = at<V>(st.band, first + h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int p = first + h;
        V y;
        noiseStep(seed[h], low[h], band[h], at<V>(st.f, p), at<V>(st.d, p), at<V>(st.g, p), y);
        V& b = at<V>(rows.row[i], p);
        const V out = at<I>(st.ring, p) ? b * y : b + y;
        b = at<I>(st.active, p) ? out : b;
      }
    }
    for (int h = 0; h < P; ++h) {
      at<U>(st.seed, first + h) = seed[h];
      at<V>(st.low, first + h) = low[h], at<V>(st.band, first + h) = band[h];
    }
  }
};

// In place on the rows, for the lanes st.load was given.
inline void noiseRows(LaneRows& rows, int n, NoiseLanes& st) {
  if (!st.lanes.empty()) runParts<NoiseRows>(st.lanes.begin, st.lanes.end, rows, n, st);
}

// Up to kLanes noise oscillators, each adding (or ringing) into its own
// voice buffer. Lanes past the used ones read silence, hold no generator and
// go to `discard`.
void noiseGroup(const NoiseJob* jobs, int used, int n, LaneRows& rows) {
  const float* in[kLanes];
  float* out[kLanes];
  float discard[kMaxFrameSize];
  NoiseLanes st{};
  for (int l = 0; l < kLanes; ++l) {
    in[l] = l < used ? jobs[l].buffer : kSilentRow;
    out[l] = l < used ? jobs[l].buffer : discard;
    if (l < used) st.load(l, *jobs[l].oscillator);
  }
  toRows<1>(rows, in, coveredLanes(used), n);
  noiseRows(rows, n, st);
  fromRows<1>(rows, out, (used + 3) / 4 * 4, n);
  for (int l = 0; l < used; ++l) st.store(l, *jobs[l].oscillator, n);
}

}  // namespace

void renderNoiseJobs(NoiseJob* jobs, int count, int n, LaneScratch& scratch) {
  for (int first = 0; first < count; first += kLanes)
    noiseGroup(jobs + first, std::min(kLanes, count - first), n, scratch.rows[0]);
}

}  // namespace synth
