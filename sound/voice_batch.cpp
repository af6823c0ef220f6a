// Multi-lane versions of the voice filter and DC blocker loops.
#include "sound/voice_batch.h"

#include <algorithm>
#include <cstring>

#include "sound/wide_vectors.h"

// The register-sized parts below are always inlined into their loops, so no
// AVX2 vector travels by value between functions built for different targets
// (which is what the ABI warning is about).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace synth {

namespace {

// Sixteen lanes: two AVX2 registers or four SSE registers per value, enough
// independent work to cover the recursions' latency (the state-variable
// loop is a chain of ten dependent operations per sample).
typedef float F4 __attribute__((vector_size(64)));
typedef uint32_t U4 __attribute__((vector_size(64)));
typedef int32_t I4 __attribute__((vector_size(64)));
constexpr int kLanes = 16;

// A block of up to sixteen voices' samples, one row per sample and one lane
// per voice, so that the lane loops read and write whole rows instead of
// collecting sixteen scattered floats per sample.
struct alignas(64) LaneRows {
  F4 row[kMaxFrameSize];
};

typedef float V4 __attribute__((vector_size(16)));
typedef float V8 __attribute__((vector_size(32)));
typedef int32_t M4 __attribute__((vector_size(16)));

// The lane loops work on a sixteen-lane value as register-sized parts:
// four SSE parts in the plain build, two AVX2 parts in the wide one. Left
// to itself the compiler handles 64-byte vectors poorly on AVX2, shuffling
// halves through memory and general registers.
template <typename V>
constexpr int kParts = int(sizeof(F4) / sizeof(V));

template <typename V>
SYNTH_SHARED_BODY V part(const F4& x, int h) {
  V v;
  std::memcpy(&v, reinterpret_cast<const char*>(&x) + h * sizeof(V), sizeof v);
  return v;
}
template <typename V>
SYNTH_SHARED_BODY void setPart(F4& x, int h, const V& v) {
  std::memcpy(reinterpret_cast<char*>(&x) + h * sizeof(V), &v, sizeof v);
}

inline void transpose4(V4& a, V4& b, V4& c, V4& d) {
  const V4 t0 = __builtin_shuffle(a, b, M4{0, 4, 1, 5});
  const V4 t1 = __builtin_shuffle(a, b, M4{2, 6, 3, 7});
  const V4 t2 = __builtin_shuffle(c, d, M4{0, 4, 1, 5});
  const V4 t3 = __builtin_shuffle(c, d, M4{2, 6, 3, 7});
  a = __builtin_shuffle(t0, t2, M4{0, 1, 4, 5});
  b = __builtin_shuffle(t0, t2, M4{2, 3, 6, 7});
  c = __builtin_shuffle(t1, t3, M4{0, 1, 4, 5});
  d = __builtin_shuffle(t1, t3, M4{2, 3, 6, 7});
}

// Lane l of row i is in[l][i]; four lanes by four samples per transpose.
void gatherRows(LaneRows& rows, const float* const* in, int n) {
  float* base = reinterpret_cast<float*>(rows.row);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < kLanes; l += 4) {
      V4 a, b, c, d;
      std::memcpy(&a, in[l] + i, 16);
      std::memcpy(&b, in[l + 1] + i, 16);
      std::memcpy(&c, in[l + 2] + i, 16);
      std::memcpy(&d, in[l + 3] + i, 16);
      transpose4(a, b, c, d);
      std::memcpy(base + i * kLanes + l, &a, 16);
      std::memcpy(base + (i + 1) * kLanes + l, &b, 16);
      std::memcpy(base + (i + 2) * kLanes + l, &c, 16);
      std::memcpy(base + (i + 3) * kLanes + l, &d, 16);
    }
  }
  for (; i < n; ++i) {
    for (int l = 0; l < kLanes; ++l) rows.row[i][l] = in[l][i];
  }
}

void scatterRows(const LaneRows& rows, float* const* out, int n) {
  const float* base = reinterpret_cast<const float*>(rows.row);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int l = 0; l < kLanes; l += 4) {
      V4 a, b, c, d;
      std::memcpy(&a, base + i * kLanes + l, 16);
      std::memcpy(&b, base + (i + 1) * kLanes + l, 16);
      std::memcpy(&c, base + (i + 2) * kLanes + l, 16);
      std::memcpy(&d, base + (i + 3) * kLanes + l, 16);
      transpose4(a, b, c, d);
      std::memcpy(out[l] + i, &a, 16);
      std::memcpy(out[l + 1] + i, &b, 16);
      std::memcpy(out[l + 2] + i, &c, 16);
      std::memcpy(out[l + 3] + i, &d, 16);
    }
  }
  for (; i < n; ++i) {
    for (int l = 0; l < kLanes; ++l) out[l][i] = rows.row[i][l];
  }
}

// One group of up to sixteen filter jobs of one mode.
struct Lanes {
  const float* in[kLanes];
  float* out[kLanes];
  VoiceFilter* filter[kLanes];
  VoiceFilter spare[kLanes];

  // Unused lanes read `silence` and write to `discard`.
  Lanes(FilterJob* jobs, int count, const float* silence, float* discard) {
    for (int l = 0; l < kLanes; ++l) {
      if (l < count) {
        in[l] = jobs[l].in;
        out[l] = jobs[l].out;
        filter[l] = jobs[l].filter;
      } else {
        spare[l] = *jobs[0].filter;
        in[l] = silence;
        out[l] = discard;
        filter[l] = &spare[l];
      }
    }
  }

  template <typename Field>
  void gather(F4& v, Field field) const {
    for (int l = 0; l < kLanes; ++l) v[l] = field(*filter[l]);
  }
};

struct StateVariableLanes {
  F4 fc, dc, lo, bp;
};

template <int Mode, typename V>
SYNTH_SHARED_BODY void stateVariableRowsBody(F4* rows, int n, StateVariableLanes& st) {
  constexpr int P = kParts<V>;
  V fc[P], dc[P], lo[P], bp[P];
  for (int h = 0; h < P; ++h) {
    fc[h] = part<V>(st.fc, h), dc[h] = part<V>(st.dc, h);
    lo[h] = part<V>(st.lo, h), bp[h] = part<V>(st.bp, h);
  }
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < P; ++h) {
      V y;
      stateVariableStep<Mode>(part<V>(rows[i], h), lo[h], bp[h], fc[h], dc[h], y);
      setPart(rows[i], h, y);
    }
  }
  for (int h = 0; h < P; ++h) setPart(st.lo, h, lo[h]), setPart(st.bp, h, bp[h]);
}

template <int Mode>
void stateVariableRowsPlain(F4* rows, int n, StateVariableLanes& st) {
  stateVariableRowsBody<Mode, V4>(rows, n, st);
}
template <int Mode>
SYNTH_WIDE_TARGET void stateVariableRowsWide(F4* rows, int n, StateVariableLanes& st) {
  stateVariableRowsBody<Mode, V8>(rows, n, st);
}

template <int Mode>
void stateVariableLanes(const Lanes& l, LaneRows& rows, int n) {
  StateVariableLanes st;
  l.gather(st.fc, [](const VoiceFilter& f) { return f.f; });
  l.gather(st.dc, [](const VoiceFilter& f) { return f.d; });
  l.gather(st.lo, [](const VoiceFilter& f) { return f.low; });
  l.gather(st.bp, [](const VoiceFilter& f) { return f.band; });
  if (wideVectorsEnabled()) {
    stateVariableRowsWide<Mode>(rows.row, n, st);
  } else {
    stateVariableRowsPlain<Mode>(rows.row, n, st);
  }
  for (int k = 0; k < kLanes; ++k) {
    l.filter[k]->low = st.lo[k];
    l.filter[k]->band = st.bp[k];
  }
}

struct LadderLanes {
  F4 p, k, q, s[5];
};

template <typename V>
SYNTH_SHARED_BODY void ladderRowsBody(F4* rows, int n, LadderLanes& st, bool highPass) {
  constexpr int P = kParts<V>;
  V p[P], k[P], q[P], s0[P], s1[P], s2[P], s3[P], s4[P];
  for (int h = 0; h < P; ++h) {
    p[h] = part<V>(st.p, h), k[h] = part<V>(st.k, h), q[h] = part<V>(st.q, h);
    s0[h] = part<V>(st.s[0], h), s1[h] = part<V>(st.s[1], h), s2[h] = part<V>(st.s[2], h);
    s3[h] = part<V>(st.s[3], h), s4[h] = part<V>(st.s[4], h);
  }
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < P; ++h) {
      const V x = part<V>(rows[i], h);
      V y = {};
      for (int step = 0; step < 2; ++step) {
        const V u = x + kEpsilon - q[h] * s4[h];
        const V h1 = p[h] * (u + s0[h]) + k[h] * s1[h];
        const V h2 = p[h] * (h1 + s1[h]) + k[h] * s2[h];
        const V h3 = p[h] * (h2 + s2[h]) + k[h] * s3[h];
        const V h4 = p[h] * (h3 + s3[h]) + k[h] * s4[h];
        y = h4 - h4 * h4 * h4 / 6.0f - kEpsilon;
        s0[h] = x, s1[h] = h1, s2[h] = h2, s3[h] = h3, s4[h] = y;
      }
      setPart(rows[i], h, highPass ? x - y : y);
    }
  }
  for (int h = 0; h < P; ++h) {
    setPart(st.s[0], h, s0[h]), setPart(st.s[1], h, s1[h]), setPart(st.s[2], h, s2[h]);
    setPart(st.s[3], h, s3[h]), setPart(st.s[4], h, s4[h]);
  }
}

void ladderRowsPlain(F4* rows, int n, LadderLanes& st, bool highPass) {
  ladderRowsBody<V4>(rows, n, st, highPass);
}
SYNTH_WIDE_TARGET void ladderRowsWide(F4* rows, int n, LadderLanes& st, bool highPass) {
  ladderRowsBody<V8>(rows, n, st, highPass);
}

void ladderLanes(const Lanes& l, LaneRows& rows, int n, bool highPass) {
  LadderLanes st;
  l.gather(st.p, [](const VoiceFilter& f) { return f.p; });
  l.gather(st.k, [](const VoiceFilter& f) { return f.k; });
  l.gather(st.q, [](const VoiceFilter& f) { return f.q; });
  for (int j = 0; j < 5; ++j) l.gather(st.s[j], [j](const VoiceFilter& f) { return f.s[j]; });
  if (wideVectorsEnabled()) {
    ladderRowsWide(rows.row, n, st, highPass);
  } else {
    ladderRowsPlain(rows.row, n, st, highPass);
  }
  for (int lane = 0; lane < kLanes; ++lane) {
    for (int j = 0; j < 5; ++j) l.filter[lane]->s[j] = st.s[j][lane];
  }
}

void renderGroup(FilterJob* jobs, int count, int n, int mode) {
  if (mode == kFilterOff) {
    for (int j = 0; j < count; ++j) jobs[j].filter->render(jobs[j].in, jobs[j].out, n);
    return;
  }
  float silence[kMaxFrameSize] = {};
  float discard[kMaxFrameSize];
  LaneRows rows;
  for (int first = 0; first < count; first += kLanes) {
    const Lanes lanes(jobs + first, std::min(kLanes, count - first), silence, discard);
    gatherRows(rows, lanes.in, n);
    switch (mode) {
      case kFilterLowPass:
        stateVariableLanes<kFilterLowPass>(lanes, rows, n);
        break;
      case kFilterBandPass:
        stateVariableLanes<kFilterBandPass>(lanes, rows, n);
        break;
      case kFilterHighPass:
        stateVariableLanes<kFilterHighPass>(lanes, rows, n);
        break;
      case kFilterNotch:
        stateVariableLanes<kFilterNotch>(lanes, rows, n);
        break;
      case kFilterAll:
        stateVariableLanes<kFilterAll>(lanes, rows, n);
        break;
      case kFilterLadderLowPass:
        ladderLanes(lanes, rows, n, false);
        break;
      default:
        ladderLanes(lanes, rows, n, true);
        break;
    }
    scatterRows(rows, lanes.out, n);
  }
}

}  // namespace

void renderFilterJobs(FilterJob* jobs, int count, int n) {
  constexpr int kMaxJobs = 128;
  FilterJob byMode[kMaxJobs];
  for (int mode = 0; mode < 8; ++mode) {
    int m = 0;
    for (int j = 0; j < count && m < kMaxJobs; ++j) {
      if ((jobs[j].filter->mode & 7) == mode) byMode[m++] = jobs[j];
    }
    if (m > 0) renderGroup(byMode, m, n, mode);
  }
}

namespace {

struct NoiseLanes {
  U4 seed;
  F4 f, d, g, low, band;
  I4 ring;
};

template <typename V, typename U, typename I>
SYNTH_SHARED_BODY void noiseRowsBody(F4* rows, int n, NoiseLanes& st) {
  constexpr int P = kParts<V>;
  U seed[P];
  V low[P], band[P];
  for (int h = 0; h < P; ++h) {
    std::memcpy(&seed[h], reinterpret_cast<const char*>(&st.seed) + h * sizeof(U), sizeof(U));
    low[h] = part<V>(st.low, h), band[h] = part<V>(st.band, h);
  }
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < P; ++h) {
      const V f = part<V>(st.f, h), d = part<V>(st.d, h);
      I ring;
      std::memcpy(&ring, reinterpret_cast<const char*>(&st.ring) + h * sizeof(I), sizeof(I));
      seed[h] = seed[h] * 0x0BB38435u + 0x3619636Bu;
      const V r = (V)((seed[h] >> 9) | 0x40000000u) - 3.0f;
      low[h] += band[h] * f;
      const V high = r - band[h] * d - low[h];
      band[h] += high * f;
      const V y = part<V>(st.g, h) * (band[h] + d * (high + low[h]));
      const V b = part<V>(rows[i], h);
      setPart(rows[i], h, ring ? b * y : b + y);
    }
  }
  for (int h = 0; h < P; ++h) {
    std::memcpy(reinterpret_cast<char*>(&st.seed) + h * sizeof(U), &seed[h], sizeof(U));
    setPart(st.low, h, low[h]), setPart(st.band, h, band[h]);
  }
}

typedef uint32_t U4x __attribute__((vector_size(16)));
typedef uint32_t U8x __attribute__((vector_size(32)));
typedef int32_t I4x __attribute__((vector_size(16)));
typedef int32_t I8x __attribute__((vector_size(32)));

void noiseRowsPlain(F4* rows, int n, NoiseLanes& st) {
  noiseRowsBody<V4, U4x, I4x>(rows, n, st);
}
SYNTH_WIDE_TARGET void noiseRowsWide(F4* rows, int n, NoiseLanes& st) {
  noiseRowsBody<V8, U8x, I8x>(rows, n, st);
}

void noiseGroup(NoiseJob* jobs, int used, int n) {
  float discard[kMaxFrameSize] = {};
  float* buf[kLanes];
  NoiseLanes st;
  for (int l = 0; l < kLanes; ++l) {
    // Spare lanes run a silent generator into the discard buffer.
    const Oscillator spare;
    const Oscillator& o = l < used ? *jobs[l].oscillator : spare;
    buf[l] = l < used ? jobs[l].buffer : discard;
    st.seed[l] = o.seed;
    st.f[l] = o.noiseCutoff;
    st.d[l] = o.noiseDamping;
    st.g[l] = o.gain;
    st.low[l] = o.noiseLow;
    st.band[l] = o.noiseBand;
    st.ring[l] = (o.ring & 1) ? -1 : 0;
  }
  LaneRows rows;
  gatherRows(rows, buf, n);
  if (wideVectorsEnabled()) {
    noiseRowsWide(rows.row, n, st);
  } else {
    noiseRowsPlain(rows.row, n, st);
  }
  scatterRows(rows, buf, n);
  for (int l = 0; l < used; ++l) {
    Oscillator& o = *jobs[l].oscillator;
    o.seed = st.seed[l];
    o.noiseLow = st.low[l];
    o.noiseBand = st.band[l];
    o.phase += uint32_t(n) * o.increment;  // noise keeps the phase running
  }
}

}  // namespace

void renderNoiseJobs(NoiseJob* jobs, int count, int n) {
  for (int first = 0; first < count; first += kLanes)
    noiseGroup(jobs + first, std::min(kLanes, count - first), n);
}

namespace {

struct OutputLanes {
  F4 c, px, py, amp, step, left, right;
};

template <typename V>
SYNTH_SHARED_BODY void voiceOutputRowsBody(F4* rows, F4* right, int n, OutputLanes& st) {
  constexpr int P = kParts<V>;
  V px[P], py[P], amp[P];
  const V c = part<V>(st.c, 0);
  for (int h = 0; h < P; ++h) {
    px[h] = part<V>(st.px, h), py[h] = part<V>(st.py, h), amp[h] = part<V>(st.amp, h);
  }
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < P; ++h) {
      const V x = part<V>(rows[i], h);
      const V y = ((x - px[h] + c * py[h]) + kEpsilon) - kEpsilon;
      px[h] = x;
      py[h] = y;
      const V s = y * amp[h];
      amp[h] += part<V>(st.step, h);
      setPart(rows[i], h, s * part<V>(st.left, h) + kEpsilon);
      setPart(right[i], h, s * part<V>(st.right, h) + kEpsilon);
    }
  }
  for (int h = 0; h < P; ++h) {
    setPart(st.px, h, px[h]), setPart(st.py, h, py[h]), setPart(st.amp, h, amp[h]);
  }
}

void voiceOutputRowsPlain(F4* rows, F4* right, int n, OutputLanes& st) {
  voiceOutputRowsBody<V4>(rows, right, n, st);
}
SYNTH_WIDE_TARGET void voiceOutputRowsWide(F4* rows, F4* right, int n, OutputLanes& st) {
  voiceOutputRowsBody<V8>(rows, right, n, st);
}

void voiceOutputGroup(const VoiceOutputJob* jobs, int used, int n, float coefficient) {
  float silence[kMaxFrameSize] = {};
  float discard[kMaxFrameSize];
  const float* in[kLanes];
  float *left[kLanes], *right[kLanes];
  OutputLanes st;
  st.c = F4{} + coefficient;
  for (int l = 0; l < kLanes; ++l) {
    const Voice* v = l < used ? jobs[l].voice : nullptr;
    in[l] = v ? jobs[l].in : silence;
    left[l] = v ? jobs[l].left : discard;
    right[l] = v ? jobs[l].right : discard;
    st.px[l] = v ? v->dc.x1 : 0.0f;
    st.py[l] = v ? v->dc.y1 : 0.0f;
    st.amp[l] = v ? v->amplitude : 0.0f;
    st.step[l] = v ? v->amplitudeStep : 0.0f;
    st.left[l] = v ? v->panLeft : 0.0f;
    st.right[l] = v ? v->panRight : 0.0f;
  }
  LaneRows rows, rightRows;
  gatherRows(rows, in, n);
  if (wideVectorsEnabled()) {
    voiceOutputRowsWide(rows.row, rightRows.row, n, st);
  } else {
    voiceOutputRowsPlain(rows.row, rightRows.row, n, st);
  }
  scatterRows(rows, left, n);
  scatterRows(rightRows, right, n);
  for (int l = 0; l < used; ++l) {
    Voice* v = jobs[l].voice;
    v->dc.x1 = st.px[l];
    v->dc.y1 = st.py[l];
    v->amplitude = st.amp[l];
  }
}

}  // namespace

void renderVoiceOutputs(const VoiceOutputJob* jobs, int count, int n, float coefficient) {
  for (int first = 0; first < count; first += kLanes)
    voiceOutputGroup(jobs + first, std::min(kLanes, count - first), n, coefficient);
}

void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n) {
  int i = 0;
  // Four samples of every voice per step; each sample still adds its voices
  // in list order.
  for (; i + 4 <= n; i += 4) {
    V4 low, high;
    std::memcpy(&low, channel + 2 * i, 16);
    std::memcpy(&high, channel + 2 * i + 4, 16);
    for (int k = 0; k < count; ++k) {
      V4 l, r;
      std::memcpy(&l, left[k] + i, 16);
      std::memcpy(&r, right[k] + i, 16);
      low += __builtin_shuffle(l, r, M4{0, 4, 1, 5});
      high += __builtin_shuffle(l, r, M4{2, 6, 3, 7});
    }
    std::memcpy(channel + 2 * i, &low, 16);
    std::memcpy(channel + 2 * i + 4, &high, 16);
  }
  for (; i < n; ++i) {
    for (int k = 0; k < count; ++k) {
      channel[2 * i] += left[k][i];
      channel[2 * i + 1] += right[k][i];
    }
  }
}

}  // namespace synth

#pragma GCC diagnostic pop
