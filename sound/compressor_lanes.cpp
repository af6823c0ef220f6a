// Input DC blocker and compressor of up to four channels in vector lanes.
//
// The lane loop carries the three recursions (blocker, detector, gain) of
// every lane; the look-ahead line and the mean-square history are per
// channel memory at per channel positions, so they are read and written by
// scalar passes around it: the history before (a block never reads back what
// it writes, the history being longer than any block) and after, the
// look-ahead line after, in sample order, since a short line reads this
// block's own writes.
#include <algorithm>

#include "sound/channel_lanes.h"
#include "sound/channel_stages.h"

namespace synth {

namespace {

using lanes::Rows;
using lanes::Vec;

static_assert(kMaxFrameSize <= Compressor::kHistoryLength, "history read ahead of its writes");

template <int C>
struct CompressorLanes {
  typedef typename Vec<C>::F F;
  lanes::DcLanes<C> dc;
  F env, sum, gain;
  F inverseThreshold, ratio, attack, release;
  F dcCoefficient;

  CompressorLanes(ChannelState* const* ch, StereoDcBlocker* const* blockers, int used, float c)
      : dc(blockers, used) {
    using lanes::perSide;
    const bool independent = ch[0]->compressor.bits & Compressor::kModeIndependent;
    // A shared detector runs the same recursion in both lanes of a channel,
    // from the state of side 0.
    const int detectorSide = independent ? 1 : 0;
    auto comp = [ch](int k) -> const Compressor& { return ch[k]->compressor; };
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
template <int C, uint32_t Mode>
struct DetectAndGain {
  typedef typename Vec<C>::F F;

  static SYNTH_SHARED_BODY void level(F in, F& env, F& sum, F& square, F inv, F& lv) {
    constexpr bool meanSquare = Mode & Compressor::kModeMeanSquare;
    constexpr bool independent = Mode & Compressor::kModeIndependent;
    if (!meanSquare) {
      const F x = independent ? in : (in + lanes::otherSide<C>(in)) / 2.0f;
      env = lanes::maxOf<C>(lanes::absOf<C>(x), env * Compressor::kPeakDecay + kEpsilon);
      lv = env * inv;
      return;
    }
    if (!independent) {
      const F x = (in + lanes::otherSide<C>(in)) / 2.0f + kEpsilon;
      const F x2 = x * x;
      sum += x2 - square;
      square = x2;
    } else {
      sum += kEpsilon - square;
      square = in * in;
      sum += square;
    }
    lv = lanes::sqrtOf<C>(lanes::maxOf<C>(sum, F{})) * Compressor::kRmsScale * inv;
  }

  static SYNTH_SHARED_BODY void run(CompressorLanes<C>& st, Rows<C>& rows, Rows<C>& gains,
                                    Rows<C>& squares, const int& n) {
    lanes::DcLanes<C> dc = st.dc;
    F env = st.env, sum = st.sum, g = st.gain;
    const F inv = st.inverseThreshold, r = st.ratio, att = st.attack, rel = st.release;
    const F c = st.dcCoefficient, one = F{} + 1.0f;
    for (int i = 0; i < n; ++i) {
      F in = rows.row[i];
      dc.step(in, c);
      F lv;
      level(in, env, sum, squares.row[i], inv, lv);
      const F target =
          lanes::choose(lanes::lessThan<C>(lv, one), one, 1.0f / (1.0f + (lv - 1.0f) * r));
      const F coefficient = lanes::choose(lanes::atLeast<C>(target, g), rel, att);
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
  lanes::dispatch<DetectAndGain<C, Mode>>(st, rows, gains, squares, n);
}

template <int C>
void readHistory(Rows<C>& squares, const Compressor& c, int k, int n, bool independent) {
  uint32_t h = c.historyPos;
  for (int i = 0; i < n; ++i) {
    float* square = squares.frame(i, k);
    square[0] = c.history[h][0];
    square[1] = c.history[h][independent ? 1 : 0];
    h = (h + 1) & (Compressor::kHistoryLength - 1);
  }
}

template <int C>
void writeHistory(Rows<C>& squares, Compressor& c, int k, int n, bool independent) {
  uint32_t h = c.historyPos;
  for (int i = 0; i < n; ++i) {
    const float* square = squares.frame(i, k);
    c.history[h][0] = square[0];
    if (independent) c.history[h][1] = square[1];
    h = (h + 1) & (Compressor::kHistoryLength - 1);
  }
  c.historyPos = h;
}

// The look-ahead line, then the output gain, straight into the channel's
// buffer.
template <int C>
void delayAndApply(Rows<C>& rows, const Rows<C>& gains, Compressor& c, int k, float* buffer,
                   int n) {
  uint32_t pos = c.lookAheadPos;
  const uint32_t last = c.lookAhead;
  const float out = c.outputGain;
  for (int i = 0; i < n; ++i) {
    const float* scaled = rows.frame(i, k);
    const float* g = reinterpret_cast<const float*>(&gains.row[i]) + 2 * k;
    for (int s = 0; s < 2; ++s) {
      const float delayed = c.line[pos][s];
      c.line[pos][s] = scaled[s];
      buffer[2 * i + s] = delayed * out * g[s];
    }
    if (++pos > last) pos = 0;
  }
  c.lookAheadPos = pos;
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
void compress(ChannelState* const* ch, float* const* buffers, int used, int n,
              float dcCoefficient) {
  StereoDcBlocker* blockers[kMaxGroupChannels];
  for (int k = 0; k < used; ++k) blockers[k] = &ch[k]->inputDc;
  const uint32_t bits = ch[0]->compressor.bits;
  Rows<C> rows;
  lanes::gatherRows(rows, buffers, used, n);
  if (bits & Compressor::kModeOff) {
    lanes::DcLanes<C> dc(blockers, used);
    lanes::dcRows(dc, rows, n, dcCoefficient);
    dc.store(blockers, used);
    lanes::scatterRows(rows, buffers, used, n);
    return;
  }
  const bool meanSquare = bits & Compressor::kModeMeanSquare;
  const bool independent = bits & Compressor::kModeIndependent;
  Rows<C> gains, squares;
  if (meanSquare) {
    for (int k = 0; k < used; ++k) readHistory(squares, ch[k]->compressor, k, n, independent);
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
  for (int k = 0; k < used; ++k) {
    Compressor& c = ch[k]->compressor;
    if (meanSquare) writeHistory(squares, c, k, n, independent);
    storeDetector(st, c, k);
    delayAndApply(rows, gains, c, k, buffers[k], n);
  }
}

}  // namespace

void compressorLanes(ChannelState* const* channels, float* const* buffers, int used, int n,
                     float dcCoefficient) {
  compress<kMaxGroupChannels>(channels, buffers, used, n, dcCoefficient);
}

}  // namespace synth
