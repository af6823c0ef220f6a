// The chorus of up to four channels in vector lanes, optionally after the
// shaper DC blocker. The LFO sweep, the read positions, the interpolation and
// the mix run lane-wise; in the plain build the line reads and writes go lane
// by lane, each lane to its own line, in the scalar code's order per line.
// The AVX2 build turns blocks of rows around so that eight samples of one
// lane read and write its line at once wherever that order allows; the
// global delay's send runs through the same blocks, one side to a lane.
#include <algorithm>

#include "sound/dsp/dc_blocker_lanes.h"
#include "sound/dsp/mod_delay.h"
#include "sound/lanes/rows.h"
#include "sound/lanes/stereo_lanes.h"

namespace synth {

namespace {

using lanes::Rows;
using lanes::Vec;

template <int C>
struct ChorusLanes {
  typedef typename Vec<C>::F F;
  typedef typename Vec<C>::U U;
  DcLanes<C> dc;
  F dry, wet, feedback, dcCoefficient;
  // Per lane: the right side reads one sample further back, and its LFO
  // runs phaseOffset ahead.
  U delay, phase, phaseStep, depth, mask, writePos;
  float* line[2 * kMaxGroupChannels];
  int lanesUsed;

  // `delays` of `used` channels, with the blockers before them.
  ChorusLanes(ModDelay* const* delays, StereoDcBlocker* const* blockers, int used, float c)
      : dc(blockers, used), lanesUsed(2 * used) {
    using lanes::perSide;
    auto md = [delays](int k) -> const ModDelay& { return *delays[k]; };
    perSide<C>(dry, used, [&](int k, int) { return md(k).dry; });
    perSide<C>(wet, used, [&](int k, int) { return md(k).wet; });
    perSide<C>(feedback, used, [&](int k, int) { return md(k).feedback; });
    dcCoefficient = F{} + c;
    perSide<C>(delay, used, [&](int k, int s) {
      return s ? uint32_t(md(k).rightDelay) + 1u : uint32_t(md(k).leftDelay);
    });
    perSide<C>(phase, used,
               [&](int k, int s) { return s ? md(k).phase + md(k).phaseOffset : md(k).phase; });
    perSide<C>(phaseStep, used, [&](int k, int) { return md(k).phaseStep; });
    perSide<C>(depth, used, [&](int k, int) { return md(k).depth; });
    perSide<C>(mask, used, [&](int k, int) { return md(k).mask; });
    perSide<C>(writePos, used, [&](int k, int) { return md(k).writePos; });
    for (int k = 0; k < used; ++k) line[2 * k] = md(k).left, line[2 * k + 1] = md(k).right;
  }

  void store(ModDelay* const* delays, int used) const {
    for (int k = 0; k < used; ++k) {
      delays[k]->writePos = writePos[2 * k];
      delays[k]->phase = phase[2 * k];
    }
  }
};

template <int C, bool Dc>
struct Chorus {
  typedef typename Vec<C>::F F;
  typedef typename Vec<C>::U U;
  typedef typename Vec<C>::I I;

  // ModDelay::read's whole samples and weight of the sweep
  // triangle × depth, a 64-bit product, from two 32-bit halves: depth is
  // below 2^10, so neither partial product overflows.
  static SYNTH_SHARED_BODY void sweep(const U& phase, const U& depth, U& whole, F& weight) {
    const U doubled = phase << 1;
    // The sign bit spread over the lane: phase ≥ 2^31.
    const U triangle = lanes::choose((I)phase >> 31, ~doubled, doubled);
    const U high = (triangle >> 16) * depth, low = (triangle & 0xFFFFu) * depth;
    whole = (high + (low >> 16)) >> 16;
    const U fraction = (high << 16) + low;
    weight = 1.0f - ((F)((fraction >> 9) | 0x3F800000u) - 1.0f);
  }

  static SYNTH_SHARED_BODY void run(ChorusLanes<C>& st, Rows<C>& rows, const int& n) {
    runFrom(st, rows, 0, n);
  }

  // Rows [from, n).
  static SYNTH_SHARED_BODY void runFrom(ChorusLanes<C>& st, Rows<C>& rows, int from, int n) {
    DcLanes<C> dc = st.dc;
    const F d = st.dry, v = st.wet, fb = st.feedback, c = st.dcCoefficient;
    const U delay = st.delay, step = st.phaseStep, depth = st.depth, mask = st.mask;
    U ph = st.phase, w = st.writePos;
    const int used = st.lanesUsed;
    F a = {}, b = {};
    for (int i = from; i < n; ++i) {
      F x = rows.row[i];
      if (Dc) dc.step(x, c);
      x = x + kEpsilon;
      U whole;
      F weight;
      sweep(ph, depth, whole, weight);
      const U j = (w - delay - whole) & mask;
      const U j1 = (j + 1) & mask;
      for (int l = 0; l < used; ++l) a[l] = st.line[l][j[l]], b[l] = st.line[l][j1[l]];
      const F read = a + (b - a) * weight;
      rows.row[i] = x * d + read * v;
      const F back = x + read * fb;
      for (int l = 0; l < used; ++l) st.line[l][w[l]] = back[l];
      ph += step;
      w = (w + 1) & mask;
    }
    st.dc = dc;
    st.phase = ph;
    st.writePos = w;
  }
};

#if SYNTH_HAVE_WIDE_VECTORS

// The AVX2 chorus: blocks of eight rows turned into eight samples of one
// lane per register. A lane whose reads of the block all lie at least eight
// slots behind its first write of the block (or exactly on the slot being
// written, which is read first) never reads this block's own writes, so its
// eight samples go at once: two 8-slot loads for the reads, one store for
// the writes. Other lanes, and the rows after the last whole block, go
// sample by sample.
template <bool Dc>
struct ChorusBlocks {
  typedef Vec<4>::F F;
  typedef Vec<4>::U U;
  typedef Vec<4>::I I;
  static constexpr int kBlock = 8;

  struct Lane {
    uint32_t phase, writePos;
    U steps;  // the LFO's phase steps to each sample of a block
  };
  // The read offsets and weights of one lane's block.
  struct Sweep {
    U whole;
    F weight;
  };

  // Lane r is slot index[r] ∈ [0, 16) of low, high.
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY F pick(__m256 low, __m256 high, U index) {
    const __m256i i = (__m256i)index;
    return (F)_mm256_blendv_ps(_mm256_permutevar8x32_ps(low, i), _mm256_permutevar8x32_ps(high, i),
                               _mm256_castsi256_ps(_mm256_slli_epi32(i, 28)));
  }

  // The interpolation's two reads of a block, line[j[r]] and line[j1[r]].
  // The sweep moves less than a slot per sample, so they lie within sixteen
  // slots in a row, loaded whole and picked from in registers; gathers
  // fetch them where those slots wrap around the line's end.
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void readBlock(const float* line, uint32_t mask,
                                                            U whole, U j, U j1, F& a, F& b) {
    const U ramp = {0, 1, 2, 3, 4, 5, 6, 7};
    // j[r] = j[0] + offset[r] (wrapped), offset[r] ∈ [0, 2r] for such a
    // sweep; anything else (a faster one) takes the gathers.
    const I offset = (I)ramp - (I)(whole - whole[0]);
    const int32_t first = std::min(0, offset[kBlock - 1]);
    const U index = (U)(offset - first);
    const uint32_t start = (j[0] + uint32_t(first)) & mask;
    const I outside = (I)(index > uint32_t(2 * kBlock - 2));
    if (start + 2 * kBlock <= mask + 1 && _mm256_testz_si256((__m256i)outside, (__m256i)outside)) {
      const __m256 low = _mm256_loadu_ps(line + start),
                   high = _mm256_loadu_ps(line + start + kBlock);
      a = pick(low, high, index);
      b = pick(low, high, index + 1);
    } else {
      a = (F)_mm256_i32gather_ps(line, (__m256i)j, 4);
      b = (F)_mm256_i32gather_ps(line, (__m256i)j1, 4);
    }
  }

  // One lane's block: the line's reads and writes, and the mixed samples.
  struct Taps {
    float* line;
    uint32_t mask, write;
    U j, j1;
    F weight;
    float feedback;
  };

  // All reads before all writes: only where no read reaches a write of the
  // block. Returns the reads.
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY F atOnce(const Taps& t, U whole, F x) {
    F a, b;
    readBlock(t.line, t.mask, whole, t.j, t.j1, a, b);
    const F read = a + (b - a) * t.weight;
    const F written = x + read * t.feedback;
    if (t.write + kBlock <= t.mask + 1) {
      std::memcpy(t.line + t.write, &written, sizeof written);
    } else {
      for (int r = 0; r < kBlock; ++r) t.line[(t.write + r) & t.mask] = written[r];
    }
    return read;
  }

  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY F bySample(const Taps& t, F x) {
    F read;
    for (int r = 0; r < kBlock; ++r) {
      const float a = t.line[t.j[r]];
      read[r] = a + (t.line[t.j1[r]] - a) * t.weight[r];
      t.line[(t.write + r) & t.mask] = x[r] + read[r] * t.feedback;
    }
    return read;
  }

  // One lane's block of line reads and writes; returns the reads.
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY F block(const ChorusLanes<4>& st, int l, F x,
                                                     Lane& lane, const Sweep& sweep) {
    const U ramp = {0, 1, 2, 3, 4, 5, 6, 7};
    const uint32_t mask = st.mask[l], w = lane.writePos;
    const U back = (st.delay[l] + sweep.whole) & mask;
    const U j = (w + ramp - back) & mask;
    const Taps taps = {st.line[l], mask, w, j, (j + 1) & mask, sweep.weight, st.feedback[l]};
    lane.phase += kBlock * st.phaseStep[l];
    lane.writePos = (w + kBlock) & mask;
    // back ∈ [1, kBlock] would read a slot written earlier in the block.
    const I near = (I)(back - 1u < uint32_t(kBlock));
    if (mask >= 2 * kBlock && _mm256_testz_si256((__m256i)near, (__m256i)near)) {
      return atOnce(taps, sweep.whole, x);
    }
    return bySample(taps, x);
  }

  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void startLanes(const ChorusLanes<4>& st, Lane* lane) {
    const U ramp = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int l = 0; l < st.lanesUsed; ++l)
      lane[l] = {st.phase[l], st.writePos[l], ramp * st.phaseStep[l]};
  }

  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void run(ChorusLanes<4>& st, Rows<4>& rows,
                                                      const int& n) {
    const int used = st.lanesUsed;
    Lane lane[8];
    startLanes(st, lane);
    DcLanes<4> dc = st.dc;
    const F c = st.dcCoefficient;
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) {
      F r[kBlock];
      for (int k = 0; k < kBlock; ++k) {
        F x = rows.row[i + k];
        if (Dc) dc.step(x, c);
        r[k] = x + kEpsilon;
      }
      transposeSquare(r);
      // Every lane's sweep first: their chains overlap, and the line reads
      // that hang on them start sooner.
      Sweep sweep[8];
      for (int l = 0; l < used; ++l) {
        Chorus<4, Dc>::sweep(lane[l].phase + lane[l].steps, U{} + st.depth[l], sweep[l].whole,
                             sweep[l].weight);
      }
      for (int l = 0; l < used; ++l) {
        const F x = r[l], read = block(st, l, x, lane[l], sweep[l]);
        r[l] = x * st.dry[l] + read * st.wet[l];
      }
      transposeSquare(r);
      for (int k = 0; k < kBlock; ++k) rows.row[i + k] = r[k];
    }
    st.dc = dc;
    for (int l = 0; l < used; ++l) st.phase[l] = lane[l].phase, st.writePos[l] = lane[l].writePos;
    Chorus<4, Dc>::runFrom(st, rows, i, n);
  }
};

// The global delay's send, eight samples of one side at a time as in the
// chorus blocks, its two sides in lanes 0 and 1; the samples after the last
// whole block are left to the caller. Returns the samples done.
SYNTH_WIDE_TARGET int sendBlocks(ModDelay& md, const float* send, float* mix, int n) {
  typedef ChorusBlocks<false> B;
  typedef Vec<4>::F F;
  ModDelay* one[1] = {&md};
  StereoDcBlocker unused;
  StereoDcBlocker* noBlocker[1] = {&unused};
  const ChorusLanes<4> st(one, noBlocker, 1, 0.0f);
  B::Lane lane[2];
  B::startLanes(st, lane);
  const F wet = F{} + md.wet;
  int i = 0;
  for (; i + B::kBlock <= n; i += B::kBlock) {
    F x;
    std::memcpy(&x, send + i, sizeof x);
    x = x + kEpsilon;
    __m256 out[2];
    for (int l = 0; l < 2; ++l) {
      B::Sweep sweep;
      Chorus<4, false>::sweep(lane[l].phase + lane[l].steps, Vec<4>::U{} + md.depth, sweep.whole,
                              sweep.weight);
      out[l] = (__m256)(B::block(st, l, x, lane[l], sweep) * wet);
    }
    // The unpacks pair the sides of frames 0, 1, 4, 5 and of 2, 3, 6, 7; the
    // half swaps put the pairs in frame order.
    const __m256 low = _mm256_unpacklo_ps(out[0], out[1]),
                 high = _mm256_unpackhi_ps(out[0], out[1]);
    float* at = mix + 2 * i;
    const __m256 first = _mm256_permute2f128_ps(low, high, 0x20);
    const __m256 second = _mm256_permute2f128_ps(low, high, 0x31);
    _mm256_storeu_ps(at, _mm256_add_ps(_mm256_loadu_ps(at), first));
    _mm256_storeu_ps(at + 8, _mm256_add_ps(_mm256_loadu_ps(at + 8), second));
  }
  md.writePos = lane[0].writePos;
  md.phase = lane[0].phase;
  return i;
}

template <bool Dc>
void chorusRows(ChorusLanes<4>& st, Rows<4>& rows, int n) {
  if (wideVectorsEnabled()) {
    lanes::runWide<ChorusBlocks<Dc>>(st, rows, n);
  } else {
    lanes::runPlain<Chorus<4, Dc>>(st, rows, n);
  }
}

#else

template <bool Dc>
void chorusRows(ChorusLanes<4>& st, Rows<4>& rows, int n) {
  Chorus<4, Dc>::run(st, rows, n);
}

#endif

template <int C>
void chorusGroup(ModDelay* const* delays, StereoDcBlocker* const* dcs, float* const* buffers,
                 int used, int n, float dcCoefficient) {
  const bool shaperDc = dcs != nullptr;
  StereoDcBlocker unused[kMaxGroupChannels];
  StereoDcBlocker* blockers[kMaxGroupChannels];
  for (int k = 0; k < used; ++k) blockers[k] = shaperDc ? dcs[k] : &unused[k];
  Rows<C> rows;
  lanes::gatherRows(rows, buffers, used, n);
  ChorusLanes<C> st(delays, blockers, used, dcCoefficient);
  if (shaperDc) {
    chorusRows<true>(st, rows, n);
    st.dc.store(blockers, used);
  } else {
    chorusRows<false>(st, rows, n);
  }
  st.store(delays, used);
  lanes::scatterRows(rows, buffers, used, n);
}

}  // namespace

void chorusLanes(ModDelay* const* delays, StereoDcBlocker* const* blockers, float* const* buffers,
                 int used, int n, float dcCoefficient) {
  chorusGroup<kMaxGroupChannels>(delays, blockers, buffers, used, n, dcCoefficient);
}

int globalDelayBlocks(ModDelay& delay, const float* send, float* mix, int n) {
#if SYNTH_HAVE_WIDE_VECTORS
  if (wideVectorsEnabled()) return sendBlocks(delay, send, mix, n);
#endif
  (void)delay, (void)send, (void)mix, (void)n;
  return 0;
}

}  // namespace synth
