// Lane versions of the voice filter, noise generator and output stage loops.
#include "sound/voice_batch.h"

#include <algorithm>

#include "sound/lane_rows.h"

// For the whole unit: the compiler reports the instantiations at its end.
#pragma GCC diagnostic ignored "-Wpsabi"  // see lane_rows.h

namespace synth {

namespace {

// One group of up to kLanes jobs. Lanes past the used ones (up to whole
// vector parts) read silence, write to `discard` and take their
// coefficients from the first job, so that they compute harmless values.
struct Group {
  const float* in[kLanes];
  float* out[kLanes];
  int used, covered;

  template <class Job, class In, class Out>
  Group(const Job* jobs, int count, In inOf, Out outOf, float* discard)
      : used(count), covered(coveredLanes(count)) {
    for (int l = 0; l < kLanes; ++l) {
      in[l] = l < count ? inOf(jobs[l]) : kSilentRow;
      out[l] = l < count ? outOf(jobs[l]) : discard;
    }
  }
};

// Fills a lane value from a field of each job's module (the first job's for
// spare lanes).
template <class Job, class Field>
void collect(LaneFloats& v, const Job* jobs, int used, Field field) {
  for (int l = 0; l < kLanes; ++l) v.v[l] = field(jobs[l < used ? l : 0]);
}

// ---- voice filters ----

struct StateVariableLanes {
  LaneFloats fc, dc, lo, bp;
};

template <int Mode>
struct StateVariableBody {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(LaneRows& rows, int& n, StateVariableLanes& st) {
    V fc[P], dc[P], lo[P], bp[P];
    for (int h = 0; h < P; ++h) {
      fc[h] = part<V>(st.fc, h), dc[h] = part<V>(st.dc, h);
      lo[h] = part<V>(st.lo, h), bp[h] = part<V>(st.bp, h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        V y;
        stateVariableStep<Mode>(part<V>(rows.row[i], h), lo[h], bp[h], fc[h], dc[h], y);
        setPart(rows.row[i], h, y);
      }
    }
    for (int h = 0; h < P; ++h) setPart(st.lo, h, lo[h]), setPart(st.bp, h, bp[h]);
  }
};

template <int Mode>
void stateVariableLanes(const FilterJob* jobs, int used, LaneRows& rows, int n) {
  StateVariableLanes st;
  collect(st.fc, jobs, used, [](const FilterJob& j) { return j.filter->f; });
  collect(st.dc, jobs, used, [](const FilterJob& j) { return j.filter->d; });
  collect(st.lo, jobs, used, [](const FilterJob& j) { return j.filter->low; });
  collect(st.bp, jobs, used, [](const FilterJob& j) { return j.filter->band; });
  runLanes<StateVariableBody<Mode>>(used, rows, n, st);
  for (int l = 0; l < used; ++l) {
    jobs[l].filter->low = st.lo.v[l];
    jobs[l].filter->band = st.bp.v[l];
  }
}

struct LadderLanes {
  LaneFloats p, k, q, s[5];
};

template <bool HighPass>
struct LadderBody {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(LaneRows& rows, int& n, LadderLanes& st) {
    V s0[P], s1[P], s2[P], s3[P], s4[P];
    for (int h = 0; h < P; ++h) {
      s0[h] = part<V>(st.s[0], h), s1[h] = part<V>(st.s[1], h), s2[h] = part<V>(st.s[2], h);
      s3[h] = part<V>(st.s[3], h), s4[h] = part<V>(st.s[4], h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const V p = part<V>(st.p, h), k = part<V>(st.k, h), q = part<V>(st.q, h);
        const V x = part<V>(rows.row[i], h);
        V y = {};
        for (int step = 0; step < 2; ++step) {
          const V u = x + kEpsilon - q * s4[h];
          const V h1 = p * (u + s0[h]) + k * s1[h];
          const V h2 = p * (h1 + s1[h]) + k * s2[h];
          const V h3 = p * (h2 + s2[h]) + k * s3[h];
          const V h4 = p * (h3 + s3[h]) + k * s4[h];
          y = h4 - h4 * h4 * h4 / 6.0f - kEpsilon;
          s0[h] = x, s1[h] = h1, s2[h] = h2, s3[h] = h3, s4[h] = y;
        }
        setPart(rows.row[i], h, HighPass ? x - y : y);
      }
    }
    for (int h = 0; h < P; ++h) {
      setPart(st.s[0], h, s0[h]), setPart(st.s[1], h, s1[h]), setPart(st.s[2], h, s2[h]);
      setPart(st.s[3], h, s3[h]), setPart(st.s[4], h, s4[h]);
    }
  }
};

template <bool HighPass>
void ladderLanes(const FilterJob* jobs, int used, LaneRows& rows, int n) {
  LadderLanes st;
  collect(st.p, jobs, used, [](const FilterJob& j) { return j.filter->p; });
  collect(st.k, jobs, used, [](const FilterJob& j) { return j.filter->k; });
  collect(st.q, jobs, used, [](const FilterJob& j) { return j.filter->q; });
  for (int s = 0; s < 5; ++s)
    collect(st.s[s], jobs, used, [s](const FilterJob& j) { return j.filter->s[s]; });
  runLanes<LadderBody<HighPass>>(used, rows, n, st);
  for (int l = 0; l < used; ++l) {
    for (int s = 0; s < 5; ++s) jobs[l].filter->s[s] = st.s[s].v[l];
  }
}

void filterGroup(const FilterJob* jobs, int used, int n, int mode) {
  float discard[kMaxFrameSize];
  const Group g(
      jobs, used, [](const FilterJob& j) { return j.in; }, [](const FilterJob& j) { return j.out; },
      discard);
  LaneRows rows;
  gatherRows(rows, g.in, g.covered, n);
  switch (mode) {
    case kFilterLowPass:
      stateVariableLanes<kFilterLowPass>(jobs, used, rows, n);
      break;
    case kFilterBandPass:
      stateVariableLanes<kFilterBandPass>(jobs, used, rows, n);
      break;
    case kFilterHighPass:
      stateVariableLanes<kFilterHighPass>(jobs, used, rows, n);
      break;
    case kFilterNotch:
      stateVariableLanes<kFilterNotch>(jobs, used, rows, n);
      break;
    case kFilterAll:
      stateVariableLanes<kFilterAll>(jobs, used, rows, n);
      break;
    case kFilterLadderLowPass:
      ladderLanes<false>(jobs, used, rows, n);
      break;
    default:
      ladderLanes<true>(jobs, used, rows, n);
      break;
  }
  scatterRows(rows, g.out, (used + 3) / 4 * 4, n);
}

// ---- noise generators ----

struct NoiseLanes {
  LaneWords seed, ring;
  LaneFloats f, d, g, low, band;
};

struct NoiseBody {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(LaneRows& rows, int& n, NoiseLanes& st) {
    typedef typename LaneInts<V>::U U;
    typedef typename LaneInts<V>::I I;
    U seed[P];
    V low[P], band[P];
    for (int h = 0; h < P; ++h) {
      seed[h] = part<U>(st.seed, h);
      low[h] = part<V>(st.low, h), band[h] = part<V>(st.band, h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const V f = part<V>(st.f, h), d = part<V>(st.d, h);
        seed[h] = seed[h] * 0x0BB38435u + 0x3619636Bu;
        const V r = (V)((seed[h] >> 9) | 0x40000000u) - 3.0f;
        low[h] += band[h] * f;
        const V high = r - band[h] * d - low[h];
        band[h] += high * f;
        const V y = part<V>(st.g, h) * (band[h] + d * (high + low[h]));
        const V b = part<V>(rows.row[i], h);
        setPart(rows.row[i], h, part<I>(st.ring, h) ? b * y : b + y);
      }
    }
    for (int h = 0; h < P; ++h) {
      setPart(st.seed, h, seed[h]);
      setPart(st.low, h, low[h]), setPart(st.band, h, band[h]);
    }
  }
};

void noiseGroup(const NoiseJob* jobs, int used, int n) {
  float discard[kMaxFrameSize];
  const Group g(
      jobs, used, [](const NoiseJob& j) { return j.buffer; },
      [](const NoiseJob& j) { return j.buffer; }, discard);
  NoiseLanes st;
  for (int l = 0; l < kLanes; ++l) {
    const Oscillator& o = *jobs[l < used ? l : 0].oscillator;
    st.seed.v[l] = o.seed;
    st.ring.v[l] = (o.ring & 1) ? ~0u : 0u;
    st.f.v[l] = o.noiseCutoff;
    st.d.v[l] = o.noiseDamping;
    st.g.v[l] = o.gain;
    st.low.v[l] = o.noiseLow;
    st.band.v[l] = o.noiseBand;
  }
  LaneRows rows;
  gatherRows(rows, g.in, g.covered, n);
  runLanes<NoiseBody>(used, rows, n, st);
  scatterRows(rows, g.out, (used + 3) / 4 * 4, n);
  for (int l = 0; l < used; ++l) {
    Oscillator& o = *jobs[l].oscillator;
    o.seed = st.seed.v[l];
    o.noiseLow = st.low.v[l];
    o.noiseBand = st.band.v[l];
    o.phase += uint32_t(n) * o.increment;  // noise keeps the phase running
  }
}

// ---- voice output stages ----

struct OutputLanes {
  LaneFloats px, py, amp, step, left, right;
  float coefficient;
};

struct OutputBody {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(LaneRows& rows, LaneRows& right, int& n, OutputLanes& st) {
    V px[P], py[P], amp[P];
    const V c = V{} + st.coefficient;
    for (int h = 0; h < P; ++h) {
      px[h] = part<V>(st.px, h), py[h] = part<V>(st.py, h), amp[h] = part<V>(st.amp, h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const V x = part<V>(rows.row[i], h);
        const V y = ((x - px[h] + c * py[h]) + kEpsilon) - kEpsilon;
        px[h] = x;
        py[h] = y;
        const V s = y * amp[h];
        amp[h] += part<V>(st.step, h);
        setPart(rows.row[i], h, s * part<V>(st.left, h) + kEpsilon);
        setPart(right.row[i], h, s * part<V>(st.right, h) + kEpsilon);
      }
    }
    for (int h = 0; h < P; ++h) {
      setPart(st.px, h, px[h]), setPart(st.py, h, py[h]), setPart(st.amp, h, amp[h]);
    }
  }
};

void outputGroup(const VoiceOutputJob* jobs, int used, int n, float coefficient) {
  float discard[kMaxFrameSize];
  const Group g(
      jobs, used, [](const VoiceOutputJob& j) { return j.in; },
      [](const VoiceOutputJob& j) { return j.left; }, discard);
  float* right[kLanes];
  OutputLanes st;
  st.coefficient = coefficient;
  for (int l = 0; l < kLanes; ++l) {
    const Voice& v = *jobs[l < used ? l : 0].voice;
    right[l] = l < used ? jobs[l].right : discard;
    st.px.v[l] = v.dc.x1;
    st.py.v[l] = v.dc.y1;
    st.amp.v[l] = v.amplitude;
    st.step.v[l] = v.amplitudeStep;
    st.left.v[l] = v.panLeft;
    st.right.v[l] = v.panRight;
  }
  LaneRows rows, rightRows;
  gatherRows(rows, g.in, g.covered, n);
  runLanes<OutputBody>(used, rows, rightRows, n, st);
  const int written = (used + 3) / 4 * 4;
  scatterRows(rows, g.out, written, n);
  scatterRows(rightRows, right, written, n);
  for (int l = 0; l < used; ++l) {
    Voice& v = *jobs[l].voice;
    v.dc.x1 = st.px.v[l];
    v.dc.y1 = st.py.v[l];
    v.amplitude = st.amp.v[l];
  }
}

// Calls group(first, used) over lane groups of at most kLanes jobs, sized
// evenly so that no group is left with a few lanes.
template <class GroupFn>
void forEachGroup(int count, GroupFn group) {
  const int groups = (count + kLanes - 1) / kLanes;
  for (int first = 0, left = groups; first < count; --left) {
    const int used = (count - first + left - 1) / left;
    group(first, used);
    first += used;
  }
}

// Each sample adds its voices in list order; the vectors only carry several
// samples at once. The wide build keeps its sums in the order the unpack
// instructions leave the samples in (l0 r0 l1 r1 | l4 r4 l5 r5 and
// l2 r2 l3 r3 | l6 r6 l7 r7) and restores the buffer's order once per step.
typedef int32_t M8 __attribute__((vector_size(32)));

template <bool Wide>
SYNTH_SHARED_BODY void sumVoiceOutputsBody(float* channel, const float* const* left,
                                           const float* const* right, int count, int n) {
  int i = 0;
  if (Wide) {
    for (; i + 8 <= n; i += 8) {
      V8 a, b;
      std::memcpy(&a, channel + 2 * i, 32);
      std::memcpy(&b, channel + 2 * i + 8, 32);
      V8 low = __builtin_shuffle(a, b, M8{0, 1, 2, 3, 8, 9, 10, 11});
      V8 high = __builtin_shuffle(a, b, M8{4, 5, 6, 7, 12, 13, 14, 15});
      for (int k = 0; k < count; ++k) {
        V8 l, r;
        std::memcpy(&l, left[k] + i, 32);
        std::memcpy(&r, right[k] + i, 32);
        low += __builtin_shuffle(l, r, M8{0, 8, 1, 9, 4, 12, 5, 13});
        high += __builtin_shuffle(l, r, M8{2, 10, 3, 11, 6, 14, 7, 15});
      }
      a = __builtin_shuffle(low, high, M8{0, 1, 2, 3, 8, 9, 10, 11});
      b = __builtin_shuffle(low, high, M8{4, 5, 6, 7, 12, 13, 14, 15});
      std::memcpy(channel + 2 * i, &a, 32);
      std::memcpy(channel + 2 * i + 8, &b, 32);
    }
  }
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

void sumVoiceOutputsPlain(float* channel, const float* const* left, const float* const* right,
                          int count, int n) {
  sumVoiceOutputsBody<false>(channel, left, right, count, n);
}
SYNTH_WIDE_TARGET void sumVoiceOutputsWide(float* channel, const float* const* left,
                                           const float* const* right, int count, int n) {
  sumVoiceOutputsBody<true>(channel, left, right, count, n);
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
    if (m == 0) continue;
    if (mode == kFilterOff) {
      for (int j = 0; j < m; ++j) byMode[j].filter->render(byMode[j].in, byMode[j].out, n);
      continue;
    }
    forEachGroup(m, [&](int first, int used) { filterGroup(byMode + first, used, n, mode); });
  }
}

void renderNoiseJobs(NoiseJob* jobs, int count, int n) {
  forEachGroup(count, [&](int first, int used) { noiseGroup(jobs + first, used, n); });
}

void renderVoiceOutputs(const VoiceOutputJob* jobs, int count, int n, float coefficient) {
  forEachGroup(count,
               [&](int first, int used) { outputGroup(jobs + first, used, n, coefficient); });
}

void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n) {
  if (wideVectorsEnabled()) {
    sumVoiceOutputsWide(channel, left, right, count, n);
  } else {
    sumVoiceOutputsPlain(channel, left, right, count, n);
  }
}

}  // namespace synth
