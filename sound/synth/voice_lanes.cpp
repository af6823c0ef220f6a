// The voice chain in sample rows: one gather of the oscillator sums, every
// stage in place on two row blocks, one scatter of the output terms.
//
// Lanes run different modes side by side: a stage's loop runs over the lane
// range that holds its structure and each lane keeps its input where the
// structure is not its own. The voices are ordered so that the expensive
// ladder lanes sit together at the end and its loop covers no more parts
// than it needs.
#include "sound/synth/voice_lanes.h"

#include <algorithm>

#include "sound/lanes/rows.h"

namespace synth {

namespace {

constexpr uint32_t kOn = ~0u;
static_assert(kMaxChainVoices <= kLanes, "one chain holds every voice");

// ---- filters ----

// Whether state-variable mode `mode` sums the output of mode `part` (low,
// band or high pass): every mode's output is (high + band) + low over the
// outputs it takes, as stateVariableOutput adds them, and adding a zero for
// an output it does not take leaves every other sum as it is.
constexpr bool mixedTakes(int mode, int part) {
  return mode == part || mode == kFilterAll ||
         (mode == kFilterNotch && (part == kFilterHighPass || part == kFilterLowPass));
}

// One voice filter per lane, or none (a lane that keeps its input).
struct FilterLanes {
  LaneFloats f, d, lo, bp;  // state variable
  LaneFloats p, k, q, s[5];
  LaneWords svf, ladder;
  LaneWords mode;  // each lane's own
  // Which of the state-variable step's outputs a lane's mode sums (see
  // mixedOutput), so that lanes of mixed modes need no test per mode.
  LaneWords takeHigh, takeBand, takeLow;
  LaneRange svfLanes, ladderLanes;
  int svfMode = -1;  // the mode all state-variable lanes share, or 0

  // Into a value-initialised FilterLanes: lanes without a filter keep
  // zeros and clear masks.
  void load(VoiceFilter* const* filters, int lanes) {
    for (int l = 0; l < lanes; ++l) {
      const VoiceFilter* filter = filters[l];
      const int mode = filter ? filterModeOf(filter->mode) : kFilterOff;
      if (structureOf(mode) == kNoFilter) continue;
      const VoiceFilter& v = *filter;
      this->mode.v[l] = uint32_t(mode);
      if (structureOf(mode) == kStateVariable) {
        f.v[l] = v.f, d.v[l] = v.d, lo.v[l] = v.low, bp.v[l] = v.band;
        svf.v[l] = kOn;
        takeHigh.v[l] = mixedTakes(mode, kFilterHighPass) ? kOn : 0;
        takeBand.v[l] = mixedTakes(mode, kFilterBandPass) ? kOn : 0;
        takeLow.v[l] = mixedTakes(mode, kFilterLowPass) ? kOn : 0;
        svfLanes.add(l);
        svfMode = svfMode < 0 || svfMode == mode ? mode : 0;
      } else {
        p.v[l] = v.p, k.v[l] = v.k, q.v[l] = v.q;
        for (int j = 0; j < 5; ++j) s[j].v[l] = v.s[j];
        ladder.v[l] = kOn;
        ladderLanes.add(l);
      }
    }
  }

  void store(VoiceFilter* const* filters, int lanes) const {
    for (int l = 0; l < lanes; ++l) {
      VoiceFilter* filter = filters[l];
      if (!filter) continue;
      if (svf.v[l]) filter->low = lo.v[l], filter->band = bp.v[l];
      if (ladder.v[l]) {
        for (int j = 0; j < 5; ++j) filter->s[j] = s[j].v[l];
      }
    }
  }
};

// y: in each lane the output of the lane's own mode of structure S, which
// output(std::integral_constant<int, M>(), out) gives for mode M.
template <FilterStructure S, typename V, int M = 0, class Output>
SYNTH_SHARED_BODY void eachLanesOutput(const typename Bits<V>::U& mode, Output output, V& y) {
  if constexpr (M < kFilterModeCount) {
    if constexpr (structureOf(M) == S) {
      V out;
      output(std::integral_constant<int, M>(), out);
      y = mode == uint32_t(M) ? out : y;
    }
    eachLanesOutput<S, V, M + 1>(mode, output, y);
  }
}

// Mode 1-5: every state-variable lane has that mode; 0: each its own.
template <int Mode>
struct StateVariableRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int first, LaneRows& rows, int& n, FilterLanes& st) {
    typedef typename Bits<V>::I I;
    V lo[P], bp[P];
    for (int h = 0; h < P; ++h) lo[h] = at<V>(st.lo, first + h), bp[h] = at<V>(st.bp, first + h);
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int g = first + h;
        V& row = at<V>(rows.row[i], g);
        const V x = row;
        V hp, y;
        stateVariablePasses(x, lo[h], bp[h], at<V>(st.f, g), at<V>(st.d, g), hp);
        if (Mode != 0) {
          stateVariableOutput<Mode>(hp, lo[h], bp[h], y);
        } else {
          const V zero{};
          const V high = at<I>(st.takeHigh, g) ? hp : zero;
          const V band = at<I>(st.takeBand, g) ? bp[h] : zero;
          const V low = at<I>(st.takeLow, g) ? lo[h] : zero;
          y = high + band + low;
        }
        row = at<I>(st.svf, g) ? y : x;
      }
    }
    for (int h = 0; h < P; ++h) at<V>(st.lo, first + h) = lo[h], at<V>(st.bp, first + h) = bp[h];
  }
};

struct LadderRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int first, LaneRows& rows, int& n, FilterLanes& st) {
    typedef typename Bits<V>::I I;
    typedef typename Bits<V>::U U;
    V s[P][5];
    for (int h = 0; h < P; ++h) {
      for (int j = 0; j < 5; ++j) s[h][j] = at<V>(st.s[j], first + h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int g = first + h;
        V& row = at<V>(rows.row[i], g);
        const V x = row;
        V y;
        ladderStep(x, s[h], at<V>(st.p, g), at<V>(st.k, g), at<V>(st.q, g), y);
        V out = {};
        eachLanesOutput<kLadder>(
            at<U>(st.mode, g),
            [&](auto m, V& o) SYNTH_LAMBDA_BODY { ladderOutput<decltype(m)::value>(x, y, o); },
            out);
        row = at<I>(st.ladder, g) ? out : x;
      }
    }
    for (int h = 0; h < P; ++h) {
      for (int j = 0; j < 5; ++j) at<V>(st.s[j], first + h) = s[h][j];
    }
  }
};

// In place on the rows: each lane through its own filter, if it has one.
void filterRows(LaneRows& rows, int n, FilterLanes& st) {
  const LaneRange& sv = st.svfLanes;
  if (!sv.empty()) {
    if (st.svfMode == 0) {
      runParts<StateVariableRows<0>>(sv.begin, sv.end, rows, n, st);
    } else {
      withFilterMode<kStateVariable>(st.svfMode, [&](auto m) {
        runParts<StateVariableRows<decltype(m)::value>>(sv.begin, sv.end, rows, n, st);
      });
    }
  }
  if (!st.ladderLanes.empty()) {
    runParts<LadderRows>(st.ladderLanes.begin, st.ladderLanes.end, rows, n, st);
  }
}

// ---- routing ----

struct RoutingLanes {
  LaneWords parallel;
  LaneFloats gain1, gain2;
  LaneRange parallelLanes;
};

// The rows of parallel lanes: `from` into `to` (the first filter runs in
// place on `from` and parallel lanes need their oscillators kept for the
// second), or the two swapped (so that the second filter, in place on the
// same rows as for serial lanes, takes the oscillators and `to` keeps the
// first filter's output).
template <bool Swap>
struct ParallelRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int part, LaneRows& from, LaneRows& to, int& n,
                                    RoutingLanes& st) {
    typedef typename Bits<V>::I I;
    for (int i = 0; i < n; ++i) {
      for (int h = part; h < part + P; ++h) {
        V& a = at<V>(from.row[i], h);
        V& b = at<V>(to.row[i], h);
        const V keep = b;
        const I& parallel = at<I>(st.parallel, h);
        b = parallel ? a : b;
        if (Swap) a = parallel ? keep : a;
      }
    }
  }
};

// Parallel lanes mix both filters into `second`: the first's output from
// `first`, the second's from `second`.
struct MixRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int part, const LaneRows& first, LaneRows& second, int& n,
                                    RoutingLanes& st) {
    typedef typename Bits<V>::I I;
    for (int i = 0; i < n; ++i) {
      for (int h = part; h < part + P; ++h) {
        const V a = at<V>(first.row[i], h);
        V& b = at<V>(second.row[i], h);
        V mixed;
        parallelMix(a, b, at<V>(st.gain1, h), at<V>(st.gain2, h), mixed);
        b = at<I>(st.parallel, h) ? mixed : b;
      }
    }
  }
};

// ---- shaper ----

struct ShaperLanes {
  LaneFloats gain, bias, out;
  LaneWords overdrive, clip;
  LaneRange overdriveLanes, clipLanes;
};

struct OverdriveRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int first, LaneRows& rows, int& n, ShaperLanes& st) {
    typedef typename Bits<V>::I I;
    for (int i = 0; i < n; ++i) {
      for (int g = first; g < first + P; ++g) {
        V& row = at<V>(rows.row[i], g);
        V y;
        overdriveStep(row, at<V>(st.gain, g), at<V>(st.bias, g), at<V>(st.out, g), y);
        row = at<I>(st.overdrive, g) ? y : row;
      }
    }
  }
};

struct ClipRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int first, LaneRows& rows, int& n, ShaperLanes& st) {
    typedef typename Bits<V>::I I;
    for (int i = 0; i < n; ++i) {
      for (int g = first; g < first + P; ++g) {
        V& row = at<V>(rows.row[i], g);
        V y;
        clipStep(row, at<V>(st.gain, g), at<V>(st.bias, g), at<V>(st.out, g), y);
        row = at<I>(st.clip, g) ? y : row;
      }
    }
  }
};

// Runs a shaper of another kind on one lane of the rows.
void shapeLane(LaneRows& rows, int lane, int n, Shaper& shaper) {
  float x[kMaxFrameSize];
  for (int i = 0; i < n; ++i) x[i] = rows.row[i].v[lane];
  shaper.renderMono(x, x, n);
  for (int i = 0; i < n; ++i) rows.row[i].v[lane] = x[i];
}

void shapeRows(LaneRows& rows, int n, Voice* const* voices, int lanes) {
  ShaperLanes st;
  VoiceFilter* filters[kLanes] = {};
  bool anyFilter = false;
  for (int l = 0; l < kLanes; ++l) {
    const Shaper* sh = l < lanes && voices[l] ? &voices[l]->shaper : nullptr;
    const int mode = sh ? sh->mode : kShaperOff;
    st.gain.v[l] = sh ? sh->inputGain : 0.0f;
    st.bias.v[l] = sh ? sh->bias : 0.0f;
    st.out.v[l] = sh ? sh->outputGain : 0.0f;
    st.overdrive.v[l] = mode == kShaperOverdrive ? kOn : 0;
    st.clip.v[l] = mode == kShaperClip ? kOn : 0;
    if (mode == kShaperOverdrive) st.overdriveLanes.add(l);
    if (mode == kShaperClip) st.clipLanes.add(l);
    if (mode >= kShaperFirstFilter && mode <= kShaperLastFilter) {
      filters[l] = &voices[l]->shaper.filters[0];
      anyFilter = true;
    }
    if (mode == kShaperCrusher || mode == kShaperDecimator)
      shapeLane(rows, l, n, voices[l]->shaper);
  }
  if (!st.overdriveLanes.empty()) {
    runParts<OverdriveRows>(st.overdriveLanes.begin, st.overdriveLanes.end, rows, n, st);
  }
  if (!st.clipLanes.empty()) {
    runParts<ClipRows>(st.clipLanes.begin, st.clipLanes.end, rows, n, st);
  }
  if (anyFilter) {
    FilterLanes shaperFilters{};
    shaperFilters.load(filters, lanes);
    filterRows(rows, n, shaperFilters);
    shaperFilters.store(filters, lanes);
  }
}

// ---- output stage ----

struct OutputLanes {
  LaneFloats px, py, amp, step, left, right;
  float coefficient;
};

// The DC blocker, ramp and pan: the left terms in place, the right ones into
// `right`.
struct OutputRows {
  template <typename V, int P>
  SYNTH_SHARED_BODY static void run(int part, LaneRows& rows, LaneRows& right, int& n,
                                    OutputLanes& st) {
    V px[P], py[P], amp[P];
    const V c = V{} + st.coefficient;
    for (int h = 0; h < P; ++h) {
      px[h] = at<V>(st.px, part + h), py[h] = at<V>(st.py, part + h);
      amp[h] = at<V>(st.amp, part + h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int g = part + h;
        V& left = at<V>(rows.row[i], g);
        V y;
        dcBlockerStep(left, px[h], py[h], c, y);
        panStep(y, amp[h], at<V>(st.step, g), at<V>(st.left, g), at<V>(st.right, g), left,
                at<V>(right.row[i], g));
      }
    }
    for (int h = 0; h < P; ++h) {
      at<V>(st.px, part + h) = px[h], at<V>(st.py, part + h) = py[h];
      at<V>(st.amp, part + h) = amp[h];
    }
  }
};

void outputRows(LaneRows& rows, LaneRows& right, int n, Voice* const* voices, int lanes,
                float coefficient) {
  OutputLanes st;
  st.coefficient = coefficient;
  for (int l = 0; l < kLanes; ++l) {
    const Voice* v = l < lanes ? voices[l] : nullptr;
    st.px.v[l] = v ? v->dc.x1 : 0.0f;
    st.py.v[l] = v ? v->dc.y1 : 0.0f;
    st.amp.v[l] = v ? v->amplitude : 0.0f;
    st.step.v[l] = v ? v->amplitudeStep : 0.0f;
    st.left.v[l] = v ? v->panLeft : 0.0f;
    st.right.v[l] = v ? v->panRight : 0.0f;
  }
  runParts<OutputRows>(0, lanes, rows, right, n, st);
  for (int l = 0; l < lanes; ++l) {
    if (!voices[l]) continue;
    voices[l]->dc.x1 = st.px.v[l];
    voices[l]->dc.y1 = st.py.v[l];
    voices[l]->amplitude = st.amp.v[l];
  }
}

// ---- the chain ----

// Voices whose filters use the ladder go last, so that its lanes sit
// together.
int ladderKey(const Voice& v) {
  auto isLadder = [](const VoiceFilter& f) { return structureOf(filterModeOf(f.mode)) == kLadder; };
  return (isLadder(v.filters[1]) ? 2 : 0) + (isLadder(v.filters[0]) ? 1 : 0);
}

// Where the terms go when the voices sit in channel slots (lanes/rows.h):
// the slots' channel buffers, with count[s] voices from slot s on (more than
// four run on into slot s + 1, which then has no buffer of its own).
struct SlotSums {
  float* buffers[kLanes / 4];
  int count[kLanes / 4];
};

// jobs[l] may be null: a lane without a voice. With `sums`, the terms add up
// into the slots' channel buffers instead of going to the jobs' own.
void runChain(const VoiceChainJob* const* jobs, int lanes, int n, float dcCoefficient,
              const SlotSums* sums, LaneScratch& scratch) {
  Voice* voices[kLanes];
  const float* in[kLanes];
  VoiceFilter* first[kLanes] = {};
  VoiceFilter* second[kLanes] = {};
  RoutingLanes routing;
  for (int l = 0; l < kLanes; ++l) {
    Voice* v = l < lanes && jobs[l] ? jobs[l]->voice : nullptr;
    voices[l] = v;
    in[l] = v ? jobs[l]->in : kSilentRow;
    const int r = v ? v->routing : kRouteSingle;
    routing.parallel.v[l] = r == kRouteParallel ? kOn : 0;
    if (r == kRouteParallel) routing.parallelLanes.add(l);
    routing.gain1.v[l] = v ? v->filter1Gain : 0.0f;
    routing.gain2.v[l] = v ? v->filter2Gain : 0.0f;
    if (v) first[l] = &v->filters[0];
    if (v && (r == kRouteSerial || r == kRouteParallel)) second[l] = &v->filters[1];
  }
  // a: the oscillators, through the first filter in place, then the second
  // filter's input and output (serial lanes take the first's output,
  // parallel ones the oscillators), the routing's output, the shaped signal
  // and the left terms; b: for parallel lanes the first filter's output,
  // later the right terms.
  LaneRows& a = scratch.rows[0];
  LaneRows& b = scratch.rows[1];
  const LaneRange& parallel = routing.parallelLanes;
  toRows<1>(a, in, coveredLanes(lanes), n);
  if (!parallel.empty())
    runParts<ParallelRows<false>>(parallel.begin, parallel.end, a, b, n, routing);
  FilterLanes filters{};
  filters.load(first, lanes);
  filterRows(a, n, filters);
  filters.store(first, lanes);
  if (!parallel.empty())
    runParts<ParallelRows<true>>(parallel.begin, parallel.end, a, b, n, routing);
  FilterLanes secondFilters{};
  secondFilters.load(second, lanes);
  filterRows(a, n, secondFilters);
  secondFilters.store(second, lanes);
  if (!parallel.empty()) runParts<MixRows>(parallel.begin, parallel.end, b, a, n, routing);
  shapeRows(a, n, voices, lanes);
  outputRows(a, b, n, voices, lanes, dcCoefficient);
  if (sums) {
    sumSlotsInterleaved(a, b, sums->count, sums->buffers, kLanes / 4, n);
    return;
  }
  float* left[kLanes];
  float* right[kLanes];
  float discard[kMaxFrameSize];
  for (int l = 0; l < kLanes; ++l) {
    left[l] = l < lanes && jobs[l] ? jobs[l]->left : discard;
    right[l] = l < lanes && jobs[l] ? jobs[l]->right : discard;
  }
  const int written = (lanes + 3) / 4 * 4;
  fromRows<1>(a, left, written, n);
  fromRows<1>(b, right, written, n);
}

}  // namespace

void renderVoiceChains(const VoiceChainJob* jobs, int count, int n, float dcCoefficient,
                       LaneScratch& scratch) {
  count = std::min(count, kMaxChainVoices);
  const VoiceChainJob* ordered[kMaxChainVoices];
  int m = 0;
  for (int key = 0; key < 4; ++key) {
    for (int j = 0; j < count; ++j) {
      if (ladderKey(*jobs[j].voice) == key) ordered[m++] = &jobs[j];
    }
  }
  for (int first = 0; first < count; first += kLanes)
    runChain(ordered + first, std::min(kLanes, count - first), n, dcCoefficient, nullptr, scratch);
}

bool renderVoiceChainsToChannels(const VoiceChainJob* jobs, const int* channels, int count, int n,
                                 float dcCoefficient, float* const* channelBuffers,
                                 LaneScratch& scratch) {
  constexpr int kSlots = kLanes / 4;
  int voices[kSlots] = {}, key[kSlots] = {};
  for (int j = 0; j < count; ++j) {
    const int c = channels[j];
    if (c < 0 || c >= kSlots || voices[c] == 8) return false;
    if (voices[c]++ == 0) key[c] = ladderKey(*jobs[j].voice);
  }
  // Channel slots in ladder-key order, as renderVoiceChains orders voices. A
  // channel of more than four voices takes a pair of slots that starts on an
  // even one, which the sums treat as one slot of eight; a slot skipped to
  // get there stays empty.
  int slotOf[kSlots];
  SlotSums sums{};
  int slots = 0;
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < kSlots; ++c) {
      if (voices[c] == 0 || key[c] != k) continue;
      const int width = voices[c] > 4 ? 2 : 1;
      if (width == 2) slots += slots % 2;
      if (slots + width > kSlots) return false;
      slotOf[c] = slots;
      sums.buffers[slots] = channelBuffers[c];
      sums.count[slots] = voices[c];
      slots += width;
    }
  }
  const VoiceChainJob* lanes[kLanes] = {};
  int placed[kSlots] = {};
  for (int j = 0; j < count; ++j) {
    const int c = channels[j];
    lanes[4 * slotOf[c] + placed[c]++] = &jobs[j];
  }
  runChain(lanes, 4 * slots, n, dcCoefficient, &sums, scratch);
  return true;
}

}  // namespace synth
