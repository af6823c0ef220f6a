// Multi-lane versions of the voice filter and DC blocker loops.
#include "sound/voice_batch.h"

#include <algorithm>

namespace synth {

namespace {

// Sixteen lanes: on plain SSE2 the compiler issues each operation as four
// independent four-wide quarters, enough to cover the recursions' latency
// (the state-variable loop is a chain of ten dependent operations per
// sample). Wider groups spill more registers than they win.
typedef float F4 __attribute__((vector_size(64)));
typedef uint32_t U4 __attribute__((vector_size(64)));
typedef int32_t I4 __attribute__((vector_size(64)));
constexpr int kLanes = 16;

struct Lanes {
  const float* in[kLanes];
  float* out[kLanes];
  VoiceFilter* filter[kLanes];
  VoiceFilter spare[kLanes];
  int used;

  // Unused lanes read `silence` and write to `discard`.
  Lanes(FilterJob* jobs, int count, const float* silence, float* discard) : used(count) {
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

  // Out-parameters rather than vector results keep the calling convention
  // out of the picture (no 32-byte registers without AVX).
  void load(int i, F4& x) const {
    for (int l = 0; l < kLanes; ++l) x[l] = in[l][i];
  }
  void store(int i, const F4& y) const {
    for (int l = 0; l < kLanes; ++l) out[l][i] = y[l];
  }
  template <typename Field>
  void gather(F4& v, Field field) const {
    for (int l = 0; l < kLanes; ++l) v[l] = field(*filter[l]);
  }
};

template <int Mode>
void stateVariable4(const Lanes& l, int n) {
  F4 fc, dc, lo, bp, x, y;
  l.gather(fc, [](const VoiceFilter& f) { return f.f; });
  l.gather(dc, [](const VoiceFilter& f) { return f.d; });
  l.gather(lo, [](const VoiceFilter& f) { return f.low; });
  l.gather(bp, [](const VoiceFilter& f) { return f.band; });
  for (int i = 0; i < n; ++i) {
    l.load(i, x);
    stateVariableStep<Mode>(x, lo, bp, fc, dc, y);
    l.store(i, y);
  }
  for (int k = 0; k < kLanes; ++k) {
    l.filter[k]->low = lo[k];
    l.filter[k]->band = bp[k];
  }
}

void ladder4(const Lanes& l, int n, bool highPass) {
  const F4 eps = F4{} + kEpsilon;
  const F4 sixth = F4{} + 6.0f;
  F4 p, k, q, x, s[5];
  l.gather(p, [](const VoiceFilter& f) { return f.p; });
  l.gather(k, [](const VoiceFilter& f) { return f.k; });
  l.gather(q, [](const VoiceFilter& f) { return f.q; });
  for (int j = 0; j < 5; ++j) l.gather(s[j], [j](const VoiceFilter& f) { return f.s[j]; });
  for (int i = 0; i < n; ++i) {
    l.load(i, x);
    F4 y = {};
    for (int step = 0; step < 2; ++step) {
      const F4 u = x + eps - q * s[4];
      const F4 h1 = p * (u + s[0]) + k * s[1];
      const F4 h2 = p * (h1 + s[1]) + k * s[2];
      const F4 h3 = p * (h2 + s[2]) + k * s[3];
      const F4 h4 = p * (h3 + s[3]) + k * s[4];
      y = h4 - h4 * h4 * h4 / sixth - eps;
      s[0] = x;
      s[1] = h1;
      s[2] = h2;
      s[3] = h3;
      s[4] = y;
    }
    l.store(i, highPass ? x - y : y);
  }
  for (int lane = 0; lane < kLanes; ++lane) {
    for (int j = 0; j < 5; ++j) l.filter[lane]->s[j] = s[j][lane];
  }
}

void renderGroup(FilterJob* jobs, int count, int n, int mode) {
  if (mode == kFilterOff) {
    for (int j = 0; j < count; ++j) jobs[j].filter->render(jobs[j].in, jobs[j].out, n);
    return;
  }
  float silence[kMaxFrameSize] = {};
  float discard[kMaxFrameSize];
  for (int first = 0; first < count; first += kLanes) {
    const Lanes lanes(jobs + first, std::min(kLanes, count - first), silence, discard);
    switch (mode) {
      case kFilterLowPass:
        stateVariable4<kFilterLowPass>(lanes, n);
        break;
      case kFilterBandPass:
        stateVariable4<kFilterBandPass>(lanes, n);
        break;
      case kFilterHighPass:
        stateVariable4<kFilterHighPass>(lanes, n);
        break;
      case kFilterNotch:
        stateVariable4<kFilterNotch>(lanes, n);
        break;
      case kFilterAll:
        stateVariable4<kFilterAll>(lanes, n);
        break;
      case kFilterLadderLowPass:
        ladder4(lanes, n, false);
        break;
      default:
        ladder4(lanes, n, true);
        break;
    }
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
