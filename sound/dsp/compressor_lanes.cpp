// Input DC blocker and compressor of up to four channels in vector lanes.
//
// The lane loop carries the three recursions (blocker, detector, gain) of
// every lane; the look-ahead line and the mean-square history are per
// channel memory at per channel positions. The history window of a block is
// gathered into rows before the loop and scattered back after it (a block
// never reads back what it writes, the history being longer than any
// block). The look-ahead line runs after the loop, channel by channel on
// contiguous stretches between its wrap points, since a short line reads
// this block's own writes.
#include <algorithm>
#include <cstring>

#include "sound/dsp/compressor.h"
#include "sound/dsp/dc_blocker_lanes.h"
#include "sound/lanes/stereo_lanes.h"

namespace synth {

namespace {

using lanes::Rows;
using lanes::Vec;

static_assert(kMaxFrameSize <= Compressor::kHistoryLength, "history read ahead of its writes");

template <int C>
struct CompressorLanes {
  typedef typename Vec<C>::F F;
  DcLanes<C> dc;
  F env, sum, gain;
  F inverseThreshold, ratio, attack, release;
  F dcCoefficient;

  CompressorLanes(Compressor* const* ch, StereoDcBlocker* const* blockers, int used, float c)
      : dc(blockers, used) {
    using lanes::perSide;
    const bool independent = ch[0]->bits & Compressor::kModeIndependent;
    // A shared detector runs the same recursion in both lanes of a channel,
    // from the state of side 0.
    const int detectorSide = independent ? 1 : 0;
    auto comp = [ch](int k) -> const Compressor& { return *ch[k]; };
    perSide<C>(env, used, [&](int k, int s) { return comp(k).peak[s & detectorSide]; });
    perSide<C>(sum, used, [&](int k, int s) { return comp(k).squareSum[s & detectorSide]; });
    perSide<C>(gain, used, [&](int k, int s) { return comp(k).gain[s]; });
    perSide<C>(inverseThreshold, used, [&](int k, int) { return comp(k).inverseThreshold; });
    perSide<C>(ratio, used, [&](int k, int) { return comp(k).ratio; });
    perSide<C>(attack, used, [&](int k, int) { return comp(k).attack; });
    perSide<C>(release, used, [&](int k, int) { return comp(k).release; });
    dcCoefficient = F{} + c;
  }
};

// The lane loop of one detector mode. Leaves the blocked input divided by
// the threshold in `rows` (the look-ahead line's input), the gains in
// `gains`, and, for the mean-square modes, swaps the history values read
// from `squares` for the ones to write.
template <int C, uint32_t Mode, bool Wide>
struct DetectAndGain {
  typedef typename Vec<C>::F F;

  static SYNTH_SHARED_BODY void level(const F& in, F& env, F& sum, F& square, const F& inv, F& lv) {
    constexpr bool meanSquare = Mode & Compressor::kModeMeanSquare;
    constexpr bool independent = Mode & Compressor::kModeIndependent;
    if (!meanSquare) {
      const F x = independent ? in : (in + lanes::otherSide<C>(in)) / 2.0f;
      env = lanes::maxOf<C, Wide>(lanes::absOf<C>(x), env * Compressor::kPeakDecay + kEpsilon);
      lv = env * inv;
      return;
    }
    if (!independent) {
      // The history holds the left lanes' squares; the right lanes run the
      // same recursion on them and leave the unused right slots as they are.
      const F old = square;
      const F x = (in + lanes::otherSide<C>(in)) / 2.0f + kEpsilon;
      const F x2 = x * x;
      sum += x2 - lanes::leftSides<C>(old);
      square = lanes::choose(lanes::rightLanes<C>(), old, x2);
    } else {
      sum += kEpsilon - square;
      square = in * in;
      sum += square;
    }
    lv = lanes::sqrtOf<C>(lanes::maxOf<C, Wide>(sum, F{})) * Compressor::kRmsScale * inv;
  }

  static SYNTH_SHARED_BODY void run(CompressorLanes<C>& st, Rows<C>& rows, Rows<C>& gains,
                                    Rows<C>& squares, const int& n) {
    DcLanes<C> dc = st.dc;
    F env = st.env, sum = st.sum, g = st.gain;
    const F inv = st.inverseThreshold, r = st.ratio, att = st.attack, rel = st.release;
    const F c = st.dcCoefficient, one = F{} + 1.0f;
    for (int i = 0; i < n; ++i) {
      F in = rows.row[i];
      dc.step(in, c);
      F lv;
      level(in, env, sum, squares.row[i], inv, lv);
      const F target =
          lanes::choose(lanes::lessThan<C, Wide>(lv, one), one, 1.0f / (1.0f + (lv - 1.0f) * r));
      const F coefficient = lanes::choose(lanes::atLeast<C, Wide>(target, g), rel, att);
      g += (target - g) * coefficient;
      gains.row[i] = g;
      rows.row[i] = in * inv;
    }
    st.dc = dc;
    st.env = env;
    st.sum = sum;
    st.gain = g;
  }
};

template <int C, uint32_t Mode>
void detectAndGain(CompressorLanes<C>& st, Rows<C>& rows, Rows<C>& gains, Rows<C>& squares, int n) {
  if (wideVectorsEnabled()) {
    lanes::runWide<DetectAndGain<C, Mode, true>>(st, rows, gains, squares, n);
  } else {
    lanes::runPlain<DetectAndGain<C, Mode, false>>(st, rows, gains, squares, n);
  }
}

// Each channel's history slots for one block, in place where they do not
// wrap and copied out and back where they do.
struct HistoryWindow {
  float* at[kMaxGroupChannels];
  alignas(16) float spill[kMaxGroupChannels][2 * kMaxFrameSize];

  static int unwrapped(const Compressor& c, int n) {
    return std::min(n, Compressor::kHistoryLength - int(c.historyPos));
  }
  void open(Compressor* const* ch, int used, int n) {
    for (int k = 0; k < used; ++k) {
      Compressor& c = *ch[k];
      const int first = unwrapped(c, n);
      at[k] = c.history[c.historyPos];
      if (first == n) continue;
      at[k] = spill[k];
      std::memcpy(spill[k], c.history[c.historyPos], first * sizeof c.history[0]);
      std::memcpy(spill[k] + 2 * first, c.history[0], (n - first) * sizeof c.history[0]);
    }
  }
  void close(Compressor* const* ch, int used, int n) {
    for (int k = 0; k < used; ++k) {
      Compressor& c = *ch[k];
      const int first = unwrapped(c, n);
      if (first < n) {
        std::memcpy(c.history[c.historyPos], spill[k], first * sizeof c.history[0]);
        std::memcpy(c.history[0], spill[k] + 2 * first, (n - first) * sizeof c.history[0]);
      }
      c.historyPos = (c.historyPos + n) & (Compressor::kHistoryLength - 1);
    }
  }
};

// Delays `count` interleaved floats through one stretch of the look-ahead
// line and applies the output gain and the gains: samples goes in scaled
// and comes out compressed. Within a stretch every slot is read, then
// written, once.
SYNTH_SHARED_BODY void delayStretchBody(float* __restrict line, float* __restrict samples,
                                        const float* __restrict gains, int count, float out) {
  for (int j = 0; j < count; ++j) {
    const float delayed = line[j];
    line[j] = samples[j];
    samples[j] = delayed * out * gains[j];
  }
}
SYNTH_WIDE_DISPATCH(delayStretch,
                    (float* line, float* samples, const float* gains, int count, float out),
                    (line, samples, gains, count, out))

// The look-ahead line and the gains on one channel's scaled buffer, stretch
// by stretch between the line's wrap points.
void delayAndApply(Compressor& c, float* buffer, const float* gains, int n) {
  const int length = int(c.lookAhead) + 1;
  int pos = int(c.lookAheadPos);
  for (int i = 0; i < n;) {
    // A line shortened by new settings wraps after the first sample.
    const int count = pos >= length ? 1 : std::min(n - i, length - pos);
    delayStretch(c.line[pos], buffer + 2 * i, gains + 2 * i, 2 * count, c.outputGain);
    i += count;
    pos += count;
    if (pos >= length) pos = 0;
  }
  c.lookAheadPos = uint32_t(pos);
}

template <int C>
void storeDetector(const CompressorLanes<C>& st, Compressor& c, int k) {
  const bool meanSquare = c.bits & Compressor::kModeMeanSquare;
  const int sides = (c.bits & Compressor::kModeIndependent) ? 2 : 1;
  for (int s = 0; s < sides; ++s) {
    if (meanSquare) {
      c.squareSum[s] = st.sum[2 * k + s];
    } else {
      c.peak[s] = st.env[2 * k + s];
    }
  }
  c.gain[0] = st.gain[2 * k];
  c.gain[1] = st.gain[2 * k + 1];
}

template <int C>
void compress(Compressor* const* ch, StereoDcBlocker* const* blockers, float* const* buffers,
              int used, int n, float dcCoefficient) {
  const uint32_t bits = ch[0]->bits;
  Rows<C> rows;
  lanes::gatherRows(rows, buffers, used, n);
  if (bits & Compressor::kModeOff) {
    DcLanes<C> dc(blockers, used);
    dcRows(dc, rows, n, dcCoefficient);
    dc.store(blockers, used);
    lanes::scatterRows(rows, buffers, used, n);
    return;
  }
  const bool meanSquare = bits & Compressor::kModeMeanSquare;
  Rows<C> gains, squares;
  HistoryWindow history;
  if (meanSquare) {
    history.open(ch, used, n);
    lanes::gatherRows(squares, history.at, used, n);
  }
  CompressorLanes<C> st(ch, blockers, used, dcCoefficient);
  switch (bits & 3) {
    case 0:
      detectAndGain<C, 0>(st, rows, gains, squares, n);
      break;
    case 1:
      detectAndGain<C, 1>(st, rows, gains, squares, n);
      break;
    case 2:
      detectAndGain<C, 2>(st, rows, gains, squares, n);
      break;
    default:
      detectAndGain<C, 3>(st, rows, gains, squares, n);
      break;
  }
  st.dc.store(blockers, used);
  if (meanSquare) {
    lanes::scatterRows(squares, history.at, used, n);
    history.close(ch, used, n);
  }
  alignas(16) float gainFrames[kMaxGroupChannels][2 * kMaxFrameSize];
  float* gain[kMaxGroupChannels] = {};
  for (int k = 0; k < used; ++k) gain[k] = gainFrames[k];
  lanes::scatterRows(rows, buffers, used, n);
  lanes::scatterRows(gains, gain, used, n);
  for (int k = 0; k < used; ++k) {
    Compressor& c = *ch[k];
    storeDetector(st, c, k);
    delayAndApply(c, buffers[k], gain[k], n);
  }
}

}  // namespace

void compressorLanes(Compressor* const* compressors, StereoDcBlocker* const* blockers,
                     float* const* buffers, int used, int n, float dcCoefficient) {
  compress<kMaxGroupChannels>(compressors, blockers, buffers, used, n, dcCoefficient);
}

}  // namespace synth
