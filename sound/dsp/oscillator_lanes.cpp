// Noise generators in lanes.
#include "sound/dsp/oscillator_lanes.h"

#include <algorithm>

#include "sound/lanes/rows.h"

// For the whole unit: the compiler reports the instantiations at its end.
#pragma GCC diagnostic ignored "-Wpsabi"  // see lanes/rows.h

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
    typedef typename LaneInts<V>::U U;
    typedef typename LaneInts<V>::I I;
    U seed[P];
    V low[P], band[P];
    for (int h = 0; h < P; ++h) {
      seed[h] = part<U>(st.seed, first + h);
      low[h] = part<V>(st.low, first + h), band[h] = part<V>(st.band, first + h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int p = first + h;
        const V f = part<V>(st.f, p), d = part<V>(st.d, p);
        seed[h] = seed[h] * 0x0BB38435u + 0x3619636Bu;
        const V r = (V)((seed[h] >> 9) | 0x40000000u) - 3.0f;
        low[h] += band[h] * f;
        const V high = r - band[h] * d - low[h];
        band[h] += high * f;
        const V y = part<V>(st.g, p) * (band[h] + d * (high + low[h]));
        const V b = part<V>(rows.row[i], p);
        const V out = part<I>(st.ring, p) ? b * y : b + y;
        setPart(rows.row[i], p, part<I>(st.active, p) ? out : b);
      }
    }
    for (int h = 0; h < P; ++h) {
      setPart(st.seed, first + h, seed[h]);
      setPart(st.low, first + h, low[h]), setPart(st.band, first + h, band[h]);
    }
  }
};

// In place on the rows, for the lanes st.load was given.
inline void noiseRows(LaneRows& rows, int n, NoiseLanes& st) {
  if (!st.lanes.empty()) runLaneRange<NoiseRows>(st.lanes.begin, st.lanes.end, rows, n, st);
}

// Up to kLanes noise oscillators, each adding (or ringing) into its own
// voice buffer. Lanes past the used ones read silence, hold no generator and
// go to `discard`.
void noiseGroup(const NoiseJob* jobs, int used, int n) {
  const float* in[kLanes];
  float* out[kLanes];
  float discard[kMaxFrameSize];
  NoiseLanes st{};
  for (int l = 0; l < kLanes; ++l) {
    in[l] = l < used ? jobs[l].buffer : kSilentRow;
    out[l] = l < used ? jobs[l].buffer : discard;
    if (l < used) st.load(l, *jobs[l].oscillator);
  }
  LaneRows rows;
  gatherRows(rows, in, coveredLanes(used), n);
  noiseRows(rows, n, st);
  scatterRows(rows, out, (used + 3) / 4 * 4, n);
  for (int l = 0; l < used; ++l) st.store(l, *jobs[l].oscillator, n);
}

}  // namespace

void renderNoiseJobs(NoiseJob* jobs, int count, int n) {
  for (int first = 0; first < count; first += kLanes)
    noiseGroup(jobs + first, std::min(kLanes, count - first), n);
}

}  // namespace synth
