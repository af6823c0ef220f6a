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
#include "sound/lanes/rows.h"

namespace synth {

namespace {

static_assert(kMaxFrameSize <= Compressor::kHistoryLength, "history read ahead of its writes");

// Lane 2k + s: side s of compressor k, after the input blocker.
struct CompressorLanes {
  DcLanes dc;
  GroupFloats env, sum, gain;
  GroupFloats inverseThreshold, ratio, attack, release;

  void load(Compressor* const* comp, StereoDcBlocker* const* blockers, int used) {
    dc.load(blockers, used);
    // A shared detector runs the same recursion in both lanes of a channel,
    // from the state of side 0.
    const int detectorSide = (comp[0]->bits & Compressor::kModeIndependent) ? 1 : 0;
    perSide(env, used, [&](int k, int s) { return comp[k]->peak[s & detectorSide]; });
    perSide(sum, used, [&](int k, int s) { return comp[k]->squareSum[s & detectorSide]; });
    perSide(gain, used, [&](int k, int s) { return comp[k]->gain[s]; });
    perSide(inverseThreshold, used, [&](int k, int) { return comp[k]->inverseThreshold; });
    perSide(ratio, used, [&](int k, int) { return comp[k]->ratio; });
    perSide(attack, used, [&](int k, int) { return comp[k]->attack; });
    perSide(release, used, [&](int k, int) { return comp[k]->release; });
  }
};

// The lane loop of one detector mode. Leaves the blocked input divided by
// the threshold in `rows` (the look-ahead line's input), the gains in
// `gains`, and, for the mean-square modes, swaps the history values read
// from `squares` for the ones to write.
template <uint32_t Mode>
struct DetectAndGain {
  template <typename V, int P>
  static SYNTH_SHARED_BODY void level(int p, const V& in, V& env, V& sum, V& square,
                                      const CompressorLanes& st, V& lv) {
    constexpr bool meanSquare = Mode & Compressor::kModeMeanSquare;
    constexpr bool independent = Mode & Compressor::kModeIndependent;
    const V& inv = at<V>(st.inverseThreshold, p);
    if (independent) {
      if (meanSquare) {
        sideSquareStep(in, square, sum, square);
        meanSquareLevel(sum, inv, lv);
      } else {
        peakLevelStep(in, env, inv, lv);
      }
      return;
    }
    // A shared detector: each lane takes the mean of its channel's sides,
    // (l + r) / 2 on the right lane as r + l, which is the same sum.
    V other;
    otherSides(in, other);
    const V mean = (in + other) / 2.0f;
    if (!meanSquare) {
      peakLevelStep(mean, env, inv, lv);
      return;
    }
    // The history holds the left lanes' squares; the right lanes run the
    // same recursion on them and leave their own slots as they are.
    V leaving, x2;
    leftSides(square, leaving);
    sharedSquareStep(mean, leaving, sum, x2);
    typename Bits<V>::I right;
    for (int l = 0; l < int(sizeof(V) / sizeof(float)); ++l) right[l] = (l & 1) ? -1 : 0;
    square = right ? square : x2;
    meanSquareLevel(sum, inv, lv);
  }

  template <typename V, int P>
  static SYNTH_SHARED_BODY void run(int first, CompressorLanes& st, GroupRows& rows,
                                    GroupRows& gains, GroupRows& squares, const int& n,
                                    const float& c) {
    DcParts<V, P> dc(st.dc, first, c);
    V env[P], sum[P], g[P];
    for (int h = 0; h < P; ++h) {
      env[h] = at<V>(st.env, first + h), sum[h] = at<V>(st.sum, first + h);
      g[h] = at<V>(st.gain, first + h);
    }
    for (int i = 0; i < n; ++i) {
      for (int h = 0; h < P; ++h) {
        const int p = first + h;
        V in = at<V>(rows.row[i], p);
        dc.step(h, in);
        V lv;
        level<V, P>(p, in, env[h], sum[h], at<V>(squares.row[i], p), st, lv);
        gainStep(lv, at<V>(st.ratio, p), at<V>(st.attack, p), at<V>(st.release, p), g[h]);
        at<V>(gains.row[i], p) = g[h];
        at<V>(rows.row[i], p) = in * at<V>(st.inverseThreshold, p);
      }
    }
    dc.store(st.dc, first);
    for (int h = 0; h < P; ++h) {
      at<V>(st.env, first + h) = env[h], at<V>(st.sum, first + h) = sum[h];
      at<V>(st.gain, first + h) = g[h];
    }
  }
};

// Each channel's history slots for one block, in place where they do not
// wrap and copied out and back where they do.
struct HistoryWindow {
  float* at[kMaxGroupChannels];
  float (*spill)[2 * kMaxFrameSize];  // a frame per channel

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
struct DelayStretch {
  template <class Build>
  static SYNTH_SHARED_BODY void run(float* __restrict line, float* __restrict samples,
                                    const float* __restrict gains, const int& count,
                                    const float& out) {
    for (int j = 0; j < count; ++j) {
      const float delayed = line[j];
      line[j] = samples[j];
      compressorOutput(delayed, out, gains[j], samples[j]);
    }
  }
};

// Lines with fewer slots than this run through the frame in one sample loop
// that wraps as it goes: their stretches would cost more in calls than in
// work (a look-ahead of 0 keeps a line of one slot, a stretch of one
// sample).
constexpr int kShortLine = 16;

// A short line through the whole frame, slot by slot, with the same
// operations in the same order as the stretches.
void delayThroughShortLine(Compressor& c, float* buffer, const float* gains, int n, int length) {
  int pos = int(c.lookAheadPos);
  const float out = c.outputGain;
  for (int i = 0; i < 2 * n; i += 2) {
    float* slot = c.line[pos];
    for (int s = 0; s < 2; ++s) {
      const float delayed = slot[s];
      slot[s] = buffer[i + s];
      compressorOutput(delayed, out, gains[i + s], buffer[i + s]);
    }
    if (++pos >= length) pos = 0;
  }
  c.lookAheadPos = uint32_t(pos);
}

// The look-ahead line and the gains on one channel's scaled buffer, stretch
// by stretch between the line's wrap points.
void delayAndApply(Compressor& c, float* buffer, const float* gains, int n) {
  const int length = int(c.lookAhead) + 1;
  if (length < kShortLine) return delayThroughShortLine(c, buffer, gains, n, length);
  int pos = int(c.lookAheadPos);
  for (int i = 0; i < n;) {
    // A line shortened by new settings wraps after the first sample.
    const int count = pos >= length ? 1 : std::min(n - i, length - pos);
    dispatch<DelayStretch>(c.line[pos], buffer + 2 * i, gains + 2 * i, 2 * count, c.outputGain);
    i += count;
    pos += count;
    if (pos >= length) pos = 0;
  }
  c.lookAheadPos = uint32_t(pos);
}

void storeDetector(const CompressorLanes& st, Compressor& c, int k) {
  const bool meanSquare = c.bits & Compressor::kModeMeanSquare;
  const int sides = (c.bits & Compressor::kModeIndependent) ? 2 : 1;
  for (int s = 0; s < sides; ++s) {
    if (meanSquare) {
      c.squareSum[s] = st.sum.v[2 * k + s];
    } else {
      c.peak[s] = st.env.v[2 * k + s];
    }
  }
  c.gain[0] = st.gain.v[2 * k];
  c.gain[1] = st.gain.v[2 * k + 1];
}

template <uint32_t Mode>
void detectAndGain(CompressorLanes& st, GroupRows& rows, GroupRows& gains, GroupRows& squares,
                   int used, int n, float c) {
  runParts<DetectAndGain<Mode>, kGroupLanes>(0, 2 * used, st, rows, gains, squares, n, c);
}

void compress(Compressor* const* ch, StereoDcBlocker* const* blockers, float* const* buffers,
              int used, int n, float dcCoefficient, LaneScratch& scratch) {
  const uint32_t bits = ch[0]->bits;
  GroupBuffers io(buffers, used);
  GroupRows& rows = scratch.groups[0];
  io.gather(rows, n);
  CompressorLanes st;
  st.load(ch, blockers, used);
  if (bits & Compressor::kModeOff) {
    runParts<DcRows, kGroupLanes>(0, 2 * used, st.dc, rows, n, dcCoefficient);
    st.dc.store(blockers, used);
    io.scatter(rows, n);
    return;
  }
  const bool meanSquare = bits & Compressor::kModeMeanSquare;
  GroupRows& gains = scratch.groups[1];
  GroupRows& squares = scratch.groups[2];
  HistoryWindow history;
  history.spill = scratch.frames[0];
  if (meanSquare) {
    history.open(ch, used, n);
    GroupBuffers(history.at, used).gather(squares, n);
  }
  switch (bits & 3) {
    case 0:
      detectAndGain<0>(st, rows, gains, squares, used, n, dcCoefficient);
      break;
    case 1:
      detectAndGain<1>(st, rows, gains, squares, used, n, dcCoefficient);
      break;
    case 2:
      detectAndGain<2>(st, rows, gains, squares, used, n, dcCoefficient);
      break;
    default:
      detectAndGain<3>(st, rows, gains, squares, used, n, dcCoefficient);
      break;
  }
  st.dc.store(blockers, used);
  if (meanSquare) {
    GroupBuffers(history.at, used).scatter(squares, n);
    history.close(ch, used, n);
  }
  float* gain[kMaxGroupChannels];
  for (int k = 0; k < kMaxGroupChannels; ++k) gain[k] = scratch.frames[1][k];
  io.scatter(rows, n);
  GroupBuffers(gain, used).scatter(gains, n);
  for (int k = 0; k < used; ++k) {
    Compressor& c = *ch[k];
    storeDetector(st, c, k);
    delayAndApply(c, buffers[k], gain[k], n);
  }
}

}  // namespace

void compressorLanes(Compressor* const* compressors, StereoDcBlocker* const* blockers,
                     float* const* buffers, int used, int n, float dcCoefficient,
                     LaneScratch& scratch) {
  compress(compressors, blockers, buffers, used, n, dcCoefficient, scratch);
}

}  // namespace synth
