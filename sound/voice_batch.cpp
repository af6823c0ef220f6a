// Multi-lane versions of the voice filter and DC blocker loops.
#include "sound/voice_batch.h"

#include <algorithm>
#include <cstring>

#include "sound/wide_vectors.h"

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
typedef int32_t M4 __attribute__((vector_size(16)));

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

template <int Mode>
SYNTH_SHARED_BODY void stateVariableRowsBody(F4* rows, int n, StateVariableLanes& st) {
  const F4 fc = st.fc, dc = st.dc;
  F4 lo = st.lo, bp = st.bp;
  for (int i = 0; i < n; ++i) stateVariableStep<Mode>(rows[i], lo, bp, fc, dc, rows[i]);
  st.lo = lo;
  st.bp = bp;
}

template <int Mode>
void stateVariableRowsPlain(F4* rows, int n, StateVariableLanes& st) {
  stateVariableRowsBody<Mode>(rows, n, st);
}
template <int Mode>
SYNTH_WIDE_TARGET void stateVariableRowsWide(F4* rows, int n, StateVariableLanes& st) {
  stateVariableRowsBody<Mode>(rows, n, st);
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

SYNTH_SHARED_BODY void ladderRowsBody(F4* rows, int n, LadderLanes& st, bool highPass) {
  const F4 p = st.p, k = st.k, q = st.q;
  F4 s0 = st.s[0], s1 = st.s[1], s2 = st.s[2], s3 = st.s[3], s4 = st.s[4];
  for (int i = 0; i < n; ++i) {
    const F4 x = rows[i];
    F4 y = {};
    for (int step = 0; step < 2; ++step) {
      const F4 u = x + kEpsilon - q * s4;
      const F4 h1 = p * (u + s0) + k * s1;
      const F4 h2 = p * (h1 + s1) + k * s2;
      const F4 h3 = p * (h2 + s2) + k * s3;
      const F4 h4 = p * (h3 + s3) + k * s4;
      y = h4 - h4 * h4 * h4 / 6.0f - kEpsilon;
      s0 = x;
      s1 = h1;
      s2 = h2;
      s3 = h3;
      s4 = y;
    }
    rows[i] = highPass ? x - y : y;
  }
  st.s[0] = s0, st.s[1] = s1, st.s[2] = s2, st.s[3] = s3, st.s[4] = s4;
}

void ladderRowsPlain(F4* rows, int n, LadderLanes& st, bool highPass) {
  ladderRowsBody(rows, n, st, highPass);
}
SYNTH_WIDE_TARGET void ladderRowsWide(F4* rows, int n, LadderLanes& st, bool highPass) {
  ladderRowsBody(rows, n, st, highPass);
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

void renderNoiseJobs(NoiseJob* jobs, int count, int n) {
  float discard[kMaxFrameSize] = {};
  for (int first = 0; first < count; first += kLanes) {
    const int used = std::min(kLanes, count - first);
    float* buf[kLanes];
    U4 s;
    F4 f, d, g, low, band;
    I4 ring;
    for (int l = 0; l < kLanes; ++l) {
      // Spare lanes run a silent generator into the discard buffer.
      const Oscillator spare;
      const Oscillator& o = l < used ? *jobs[first + l].oscillator : spare;
      buf[l] = l < used ? jobs[first + l].buffer : discard;
      s[l] = o.seed;
      f[l] = o.noiseCutoff;
      d[l] = o.noiseDamping;
      g[l] = o.gain;
      low[l] = o.noiseLow;
      band[l] = o.noiseBand;
      ring[l] = (o.ring & 1) ? -1 : 0;
    }
    for (int i = 0; i < n; ++i) {
      s = s * 0x0BB38435u + 0x3619636Bu;
      const F4 r = (F4)((s >> 9) | 0x40000000u) - 3.0f;
      low += band * f;
      const F4 high = r - band * d - low;
      band += high * f;
      const F4 y = g * (band + d * (high + low));
      F4 b;
      for (int l = 0; l < kLanes; ++l) b[l] = buf[l][i];
      b = ring ? b * y : b + y;
      for (int l = 0; l < kLanes; ++l) buf[l][i] = b[l];
    }
    for (int l = 0; l < used; ++l) {
      Oscillator& o = *jobs[first + l].oscillator;
      o.seed = s[l];
      o.noiseLow = low[l];
      o.noiseBand = band[l];
      o.phase += uint32_t(n) * o.increment;  // noise keeps the phase running
    }
  }
}

namespace {

// With Dc, each voice's DC blocker runs on its buffer first, in the same
// loop, so that the blockers' recursions overlap the channel sum's.
template <int K, bool Dc>
void addVoices(float* channel, Voice* const* voices, const float* const* in, float* const* out,
               int n, float coefficient) {
  float amp[K], step[K], left[K], right[K], px[K], py[K];
  for (int k = 0; k < K; ++k) {
    amp[k] = voices[k]->amplitude;
    step[k] = voices[k]->amplitudeStep;
    left[k] = voices[k]->panLeft;
    right[k] = voices[k]->panRight;
    px[k] = voices[k]->dc.x1;
    py[k] = voices[k]->dc.y1;
  }
  for (int i = 0; i < n; ++i) {
    float l = channel[2 * i], r = channel[2 * i + 1];
    for (int k = 0; k < K; ++k) {
      float x = in[k][i];
      if (Dc) {
        const float y = ((x - px[k] + coefficient * py[k]) + kEpsilon) - kEpsilon;
        px[k] = x;
        py[k] = y;
        out[k][i] = y;
        x = y;
      }
      const float s = x * amp[k];
      amp[k] += step[k];
      l += s * left[k] + kEpsilon;
      r += s * right[k] + kEpsilon;
    }
    channel[2 * i] = l;
    channel[2 * i + 1] = r;
  }
  for (int k = 0; k < K; ++k) {
    voices[k]->amplitude = amp[k];
    if (Dc) voices[k]->dc.x1 = px[k], voices[k]->dc.y1 = py[k];
  }
}

template <bool Dc>
void addVoiceGroups(float* channel, Voice* const* voices, const float* const* in, float* const* out,
                    int count, int n, float coefficient) {
  for (int first = 0; first < count; first += 4) {
    Voice* const* v = voices + first;
    const float* const* i = in + first;
    float* const* o = out + first;
    switch (std::min(4, count - first)) {
      case 1:
        addVoices<1, Dc>(channel, v, i, o, n, coefficient);
        break;
      case 2:
        addVoices<2, Dc>(channel, v, i, o, n, coefficient);
        break;
      case 3:
        addVoices<3, Dc>(channel, v, i, o, n, coefficient);
        break;
      default:
        addVoices<4, Dc>(channel, v, i, o, n, coefficient);
        break;
    }
  }
}

}  // namespace

void addVoicesTo(float* channel, Voice* const* voices, const float* const* buffers, int count,
                 int n) {
  addVoiceGroups<false>(channel, voices, buffers, nullptr, count, n, 0.0f);
}

void blockAndAddVoicesTo(float* channel, Voice* const* voices, float* const* buffers, int count,
                         int n, float coefficient) {
  addVoiceGroups<true>(channel, voices, buffers, buffers, count, n, coefficient);
}

void renderDcBlockers(DcBlocker* const* blockers, float* const* buffers, int count, int n,
                      float coefficient) {
  const F4 eps = F4{} + kEpsilon;
  const F4 c = F4{} + coefficient;
  float discard[kMaxFrameSize] = {};
  for (int first = 0; first < count; first += kLanes) {
    const int used = std::min(kLanes, count - first);
    DcBlocker spare;
    DcBlocker* dc[kLanes];
    float* buf[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      dc[l] = l < used ? blockers[first + l] : &spare;
      buf[l] = l < used ? buffers[first + l] : discard;
    }
    F4 px, py;
    for (int l = 0; l < kLanes; ++l) px[l] = dc[l]->x1, py[l] = dc[l]->y1;
    for (int i = 0; i < n; ++i) {
      F4 x;
      for (int l = 0; l < kLanes; ++l) x[l] = buf[l][i];
      const F4 y = ((x - px + c * py) + eps) - eps;
      px = x;
      py = y;
      for (int l = 0; l < kLanes; ++l) buf[l][i] = y[l];
    }
    for (int l = 0; l < used; ++l) {
      dc[l]->x1 = px[l];
      dc[l]->y1 = py[l];
    }
  }
}

}  // namespace synth
