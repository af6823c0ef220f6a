// The chorus of up to four channels in vector lanes, one channel side to a
// lane, optionally after the shaper DC blocker, built from the delay's step
// templates. The sweep, the read positions, the interpolation and the mix
// run lane-wise; in the plain build the line reads and writes go lane by
// lane, each lane to its own line, in the scalar code's order per line. The
// wide build turns blocks of rows around so that eight samples of one lane
// read and write its line at once wherever that order allows; the global
// delay's send runs through the same blocks, one side to a lane.
#include <algorithm>

#include "sound/dsp/dc_blocker_lanes.h"
#include "sound/dsp/mod_delay.h"
#include "sound/lanes/rows.h"

#if SYNTH_HAVE_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace synth {

namespace {

// Lane 2k + s: side s of delay k. The right side reads one sample further
// back, and its LFO runs phaseOffset ahead.
struct DelayLanes {
  DcLanes dc;
  GroupFloats dry, wet, feedback;
  GroupWords delay, phase, phaseStep, depth, mask, writePos;
  float* line[kGroupLanes];
  int lanesUsed;

  void load(ModDelay* const* delays, StereoDcBlocker* const* blockers, int used) {
    if (blockers) dc.load(blockers, used);
    lanesUsed = 2 * used;
    auto md = [delays](int k) -> const ModDelay& { return *delays[k]; };
    perSide(dry, used, [&](int k, int) { return md(k).dry; });
    perSide(wet, used, [&](int k, int) { return md(k).wet; });
    perSide(feedback, used, [&](int k, int) { return md(k).feedback; });
    perSide(delay, used, [&](int k, int s) {
      return s ? uint32_t(md(k).rightDelay) + 1u : uint32_t(md(k).leftDelay);
    });
    perSide(phase, used,
            [&](int k, int s) { return s ? md(k).phase + md(k).phaseOffset : md(k).phase; });
    perSide(phaseStep, used, [&](int k, int) { return md(k).phaseStep; });
    perSide(depth, used, [&](int k, int) { return md(k).depth; });
    perSide(mask, used, [&](int k, int) { return md(k).mask; });
    perSide(writePos, used, [&](int k, int) { return md(k).writePos; });
    for (int k = 0; k < used; ++k) line[2 * k] = md(k).left, line[2 * k + 1] = md(k).right;
  }
  void store(ModDelay* const* delays, int used) const {
    for (int k = 0; k < used; ++k) {
      delays[k]->writePos = writePos.v[2 * k];
      delays[k]->phase = phase.v[2 * k];
    }
  }
};

// Rows [from, n) sample by sample, over parts of the lanes.
template <bool Dc>
struct ChorusRows {
  template <typename V, int P>
  static SYNTH_SHARED_BODY void run(int first, DelayLanes& st, GroupRows& rows, const int& from,
                                    const int& n, const float& c) {
    typedef typename Bits<V>::U U;
    constexpr int w = int(sizeof(V) / sizeof(float));
    DcParts<V, P> dc(st.dc, first, c);
    U ph[P], wp[P];
    for (int h = 0; h < P; ++h)
      ph[h] = at<U>(st.phase, first + h), wp[h] = at<U>(st.writePos, first + h);
    for (int i = from; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int p = first + h;
        V x = at<V>(rows.row[i], p);
        if (Dc) dc.step(h, x);
        x = x + kEpsilon;
        const U& mask = at<U>(st.mask, p);
        U whole;
        V weight;
        delaySweep(ph[h], at<U>(st.depth, p), whole, weight);
        const U j = (wp[h] - at<U>(st.delay, p) - whole) & mask;
        const U j1 = (j + 1) & mask;
        V a = {}, b = {};
        for (int r = 0; r < w; ++r) {
          const int l = p * w + r;
          if (l < st.lanesUsed) a[r] = st.line[l][j[r]], b[r] = st.line[l][j1[r]];
        }
        V read, back;
        delayRead(a, b, weight, read);
        chorusMix(x, read, at<V>(st.dry, p), at<V>(st.wet, p), at<V>(st.feedback, p),
                  at<V>(rows.row[i], p), back);
        for (int r = 0; r < w; ++r) {
          const int l = p * w + r;
          if (l < st.lanesUsed) st.line[l][wp[h][r]] = back[r];
        }
        ph[h] += at<U>(st.phaseStep, p);
        wp[h] = (wp[h] + 1) & mask;
      }
    }
    if (Dc) dc.store(st.dc, first);
    for (int h = 0; h < P; ++h)
      at<U>(st.phase, first + h) = ph[h], at<U>(st.writePos, first + h) = wp[h];
  }
};

#if SYNTH_HAVE_WIDE_VECTORS

// The wide chorus: blocks of eight rows turned into eight samples of one
// lane per register. A lane whose reads of the block all lie at least eight
// slots behind its first write of the block (or exactly on the slot being
// written, which is read first) never reads this block's own writes, so its
// eight samples go at once: two 8-slot loads for the reads, one store for
// the writes. Other lanes, and the rows after the last whole block, go
// sample by sample. Everything here carries the AVX2 target itself.
struct ChorusBlocks {
  typedef Vector<8>::F F;
  typedef Vector<8>::U U;
  typedef Vector<8>::I I;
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
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void pick(const __m256& low, const __m256& high,
                                                       const U& index, F& out) {
    const __m256i i = (__m256i)index;
    out = (F)_mm256_blendv_ps(_mm256_permutevar8x32_ps(low, i), _mm256_permutevar8x32_ps(high, i),
                              _mm256_castsi256_ps(_mm256_slli_epi32(i, 28)));
  }

  // The interpolation's two reads of a block, line[j[r]] and line[j1[r]].
  // The sweep moves less than a slot per sample, so they lie within sixteen
  // slots in a row, loaded whole and picked from in registers; gathers
  // fetch them where those slots wrap around the line's end.
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void readBlock(const float* line, uint32_t mask,
                                                            const U& whole, const U& j, const U& j1,
                                                            F& a, F& b) {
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
      pick(low, high, index, a);
      pick(low, high, index + 1, b);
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
  // block.
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void atOnce(const Taps& t, const U& whole, const F& x,
                                                         F& read) {
    F a, b;
    readBlock(t.line, t.mask, whole, t.j, t.j1, a, b);
    delayRead(a, b, t.weight, read);
    F written;
    delayFeedback(x, read, F{} + t.feedback, written);
    if (t.write + kBlock <= t.mask + 1) {
      std::memcpy(t.line + t.write, &written, sizeof written);
    } else {
      for (int r = 0; r < kBlock; ++r) t.line[(t.write + r) & t.mask] = written[r];
    }
  }

  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void bySample(const Taps& t, const F& x, F& read) {
    for (int r = 0; r < kBlock; ++r) {
      float one;
      delayRead(t.line[t.j[r]], t.line[t.j1[r]], t.weight[r], one);
      read[r] = one;
      delayFeedback(float(x[r]), one, t.feedback, t.line[(t.write + r) & t.mask]);
    }
  }

  // One lane's block of line reads and writes.
  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void block(const DelayLanes& st, int l, const F& x,
                                                        Lane& lane, const Sweep& sweep, F& read) {
    const U ramp = {0, 1, 2, 3, 4, 5, 6, 7};
    const uint32_t mask = st.mask.v[l], w = lane.writePos;
    const U back = (st.delay.v[l] + sweep.whole) & mask;
    const U j = (w + ramp - back) & mask;
    const Taps taps = {st.line[l], mask, w, j, (j + 1) & mask, sweep.weight, st.feedback.v[l]};
    lane.phase += kBlock * st.phaseStep.v[l];
    lane.writePos = (w + kBlock) & mask;
    // back ∈ [1, kBlock] would read a slot written earlier in the block.
    const I near = (I)(back - 1u < uint32_t(kBlock));
    if (mask >= 2 * kBlock && _mm256_testz_si256((__m256i)near, (__m256i)near)) {
      atOnce(taps, sweep.whole, x, read);
    } else {
      bySample(taps, x, read);
    }
  }

  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void startLanes(const DelayLanes& st, Lane* lane) {
    const U ramp = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int l = 0; l < st.lanesUsed; ++l)
      lane[l] = {st.phase.v[l], st.writePos.v[l], ramp * st.phaseStep.v[l]};
  }

  static SYNTH_WIDE_TARGET SYNTH_SHARED_BODY void sweepOf(const Lane& lane, uint32_t depth,
                                                          Sweep& sweep) {
    delaySweep(U(lane.phase + lane.steps), U(U{} + depth), sweep.whole, sweep.weight);
  }

  // Whole blocks of rows; returns the rows done.
  template <bool Dc>
  static SYNTH_WIDE_TARGET int run(DelayLanes& st, GroupRows& rows, int n, float c) {
    const int used = st.lanesUsed;
    Lane lane[kGroupLanes];
    startLanes(st, lane);
    DcParts<F, 1> dc(st.dc, 0, c);
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) {
      F r[kBlock];
      for (int k = 0; k < kBlock; ++k) {
        F x = at<F>(rows.row[i + k], 0);
        if (Dc) dc.step(0, x);
        r[k] = x + kEpsilon;
      }
      transposeSquare(r);
      // Every lane's sweep first: their chains overlap, and the line reads
      // that hang on them start sooner.
      Sweep sweep[kGroupLanes];
      for (int l = 0; l < used; ++l) sweepOf(lane[l], st.depth.v[l], sweep[l]);
      for (int l = 0; l < used; ++l) {
        const F x = r[l];
        F read, back;
        block(st, l, x, lane[l], sweep[l], read);
        chorusMix(x, read, F{} + st.dry.v[l], F{} + st.wet.v[l], F{} + st.feedback.v[l], r[l],
                  back);
      }
      transposeSquare(r);
      for (int k = 0; k < kBlock; ++k) at<F>(rows.row[i + k], 0) = r[k];
    }
    if (Dc) dc.store(st.dc, 0);
    for (int l = 0; l < used; ++l)
      st.phase.v[l] = lane[l].phase, st.writePos.v[l] = lane[l].writePos;
    return i;
  }
};

#endif

template <bool Dc>
struct Chorus {
  template <class Build>
  static SYNTH_SHARED_BODY void run(DelayLanes& st, GroupRows& rows, const int& n, const float& c) {
    int done = 0;
#if SYNTH_HAVE_WIDE_VECTORS
    if constexpr (Build::kWide) done = ChorusBlocks::run<Dc>(st, rows, n, c);
#endif
    if (done < n)
      runPartsIn<Build, ChorusRows<Dc>, kGroupLanes>(0, st.lanesUsed, st, rows, done, n, c);
  }
};

#if SYNTH_HAVE_WIDE_VECTORS

// The global delay's send, eight samples of one side at a time as in the
// chorus blocks, its two sides in lanes 0 and 1; the samples after the last
// whole block are left to the caller. Returns the samples done.
struct SendBlocks {
  template <class Build>
  static SYNTH_SHARED_BODY void run(ModDelay& md, const float* send, float* mix, const int& n,
                                    int& done) {
    if constexpr (Build::kWide) done = blocks(md, send, mix, n);
  }

  static SYNTH_WIDE_TARGET int blocks(ModDelay& md, const float* send, float* mix, int n) {
    typedef ChorusBlocks B;
    typedef B::F F;
    ModDelay* one[1] = {&md};
    DelayLanes st{};
    st.load(one, nullptr, 1);
    B::Lane lane[2];
    B::startLanes(st, lane);
    const F wet = F{} + md.wet;
    int i = 0;
    for (; i + B::kBlock <= n; i += B::kBlock) {
      F x;
      std::memcpy(&x, send + i, sizeof x);
      x = x + kEpsilon;
      F out[2];
      for (int l = 0; l < 2; ++l) {
        B::Sweep sweep;
        B::sweepOf(lane[l], md.depth, sweep);
        F read;
        B::block(st, l, x, lane[l], sweep, read);
        out[l] = read * wet;
      }
      F pairs[2];
      interleave(out[0], out[1], pairs);
      float* frames = mix + 2 * i;
      for (int half = 0; half < 2; ++half) {
        F sum;
        std::memcpy(&sum, frames + 8 * half, sizeof sum);
        sum += pairs[half];
        std::memcpy(frames + 8 * half, &sum, sizeof sum);
      }
    }
    md.writePos = lane[0].writePos;
    md.phase = lane[0].phase;
    return i;
  }
};

#endif

}  // namespace

void chorusLanes(ModDelay* const* delays, StereoDcBlocker* const* blockers, float* const* buffers,
                 int used, int n, float dcCoefficient, LaneScratch& scratch) {
  GroupBuffers io(buffers, used);
  GroupRows& rows = scratch.groups[0];
  io.gather(rows, n);
  DelayLanes st{};
  st.load(delays, blockers, used);
  if (blockers) {
    dispatch<Chorus<true>>(st, rows, n, dcCoefficient);
    st.dc.store(blockers, used);
  } else {
    dispatch<Chorus<false>>(st, rows, n, dcCoefficient);
  }
  st.store(delays, used);
  io.scatter(rows, n);
}

int globalDelayBlocks(ModDelay& delay, const float* send, float* mix, int n) {
  int done = 0;
#if SYNTH_HAVE_WIDE_VECTORS
  dispatch<SendBlocks>(delay, send, mix, n, done);
#else
  (void)delay, (void)send, (void)mix, (void)n;
#endif
  return done;
}

}  // namespace synth
