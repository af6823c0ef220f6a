// Sample rows for the lane kernels: independent recursions (voices, channel
// sides, comb filters, meters) side by side, one row per sample and one lane
// per recursion, so that a kernel reads and writes whole rows instead of
// collecting scattered floats per sample; the mover between per-lane
// buffers and rows; and the runner of a kernel body over register-sized
// parts of the lanes.
//
// A body handles its lanes as register-sized parts (four-lane vectors in the
// plain build, eight-lane ones in the wide build) and only as many parts as
// the used lanes need. Left to itself the compiler handles vectors wider
// than a register poorly, shuffling them through memory and general
// registers.
#pragma once

#include <cstdint>

#include "sound/lanes/dispatch.h"
#include "sound/lanes/frame.h"

namespace synth {

constexpr int kLanes = 64;

// One value per lane, for N lanes, aligned for whole-register access (and a
// cache line at most).
constexpr int laneAlignment(int lanes) {
  return 4 * lanes < 64 ? 4 * lanes : 64;
}
template <int N>
struct alignas(laneAlignment(N)) Floats {
  float v[N];
};
template <int N>
struct alignas(laneAlignment(N)) Words {
  uint32_t v[N];
};
typedef Floats<kLanes> LaneFloats;
typedef Words<kLanes> LaneWords;

// One row of N lanes per sample of the longest frame.
template <int N>
struct Rows {
  Floats<N> row[kMaxFrameSize];
};
typedef Rows<kLanes> LaneRows;

// What spare lanes read: silence as long as the longest interleaved frame.
extern const float kSilentRow[2 * kMaxFrameSize];

// A lane range [begin, end); empty when begin == end.
struct LaneRange {
  int begin = 0, end = 0;

  void add(int lane) {
    if (begin == end) begin = lane;
    end = lane + 1;
  }
  bool empty() const { return begin == end; }
};

// The mover, for the first `lanes` lanes (a multiple of four) of n rows.
// Sides 1: lane l of row i is buffers[l][i]. Sides 2: lanes 2k and 2k + 1
// of row i are the two sides of frame i of the interleaved buffers[k].
// Every lane that moves has its buffer (lanes / Sides of them).
template <int Sides, int N>
void toRows(Rows<N>& rows, const float* const* buffers, int lanes, int n);
template <int Sides, int N>
void fromRows(const Rows<N>& rows, float* const* buffers, int lanes, int n);

// Stereo channels side by side, up to four to a group of eight lanes:
// channel k in lanes 2k and 2k + 1, so that a row holds one frame of every
// channel of the group and the sides of a channel sit next to each other,
// as in an interleaved buffer.
constexpr int kMaxGroupChannels = 4;
constexpr int kGroupLanes = 2 * kMaxGroupChannels;
typedef Floats<kGroupLanes> GroupFloats;
typedef Words<kGroupLanes> GroupWords;
typedef Rows<kGroupLanes> GroupRows;

// Lane 2k + s of v is field(k, s) for the `used` channels; other lanes zero.
template <class T, class Field>
void perSide(T& v, int used, Field field) {
  v = T{};
  for (int k = 0; k < used; ++k) {
    v.v[2 * k] = field(k, 0);
    v.v[2 * k + 1] = field(k, 1);
  }
}

// The interleaved buffers of a group's `used` channels into rows and back;
// the lanes of missing channels read silence. Holds the frame that spare
// lanes are written to.
struct GroupBuffers {
  const float* in[kMaxGroupChannels];
  float* out[kMaxGroupChannels];
  float discard[2 * kMaxFrameSize];
  int lanes;  // what moves: whole parts of the plain build

  GroupBuffers(float* const* buffers, int used) : lanes((2 * used + 3) / 4 * 4) {
    for (int k = 0; k < kMaxGroupChannels; ++k) {
      in[k] = k < used ? buffers[k] : kSilentRow;
      out[k] = k < used ? buffers[k] : discard;
    }
  }
  void gather(GroupRows& rows, int n) const { toRows<2>(rows, in, kGroupLanes, n); }
  void scatter(const GroupRows& rows, int n) { fromRows<2>(rows, out, lanes, n); }
};

// The rows and frames the lane kernels work in, owned by whoever renders
// (the synth holds one) instead of taken from the stack call by call: about
// 200 kB that the audio thread would otherwise carry on its stack.
struct LaneScratch {
  LaneRows rows[2];
  GroupRows groups[3];
  float frames[2][kMaxGroupChannels][2 * kMaxFrameSize];
  float sides[kGroupLanes][kMaxFrameSize];
};

// The lanes a body must have valid input for when `used` lanes carry work:
// whole parts of the widest build.
inline int coveredLanes(int used) {
  return (used + 7) / 8 * 8;
}

// Lanes in slots of four: slot s holds lanes 4s … 4s + 3, the first
// count[s] of them in use; an even slot may count up to eight, running on
// into the odd slot after it, which then has no buffer. For every slot with
// a buffer, out[s] (interleaved stereo, n frames) receives per sample the
// sum of the slot's lanes of `left` and of `right`, added in lane order onto
// zero, as adding them one after another into a cleared buffer would.
void sumSlotsInterleaved(const LaneRows& left, const LaneRows& right, const int* count,
                         float* const* out, int slots, int n);

// Adds per-voice terms into an interleaved stereo channel buffer, voice by
// voice in list order: each sample sums its voices in the same order as
// adding one voice after another would.
void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n);

namespace detail {
// Body::run<V, P>(first, args...) over parts first … first + P − 1, for the
// smallest P ≥ parts.
template <class Body, typename V, int P, int MaxParts, class... Args>
SYNTH_SHARED_BODY void runPartsFrom(int parts, int first, Args&... args) {
  if constexpr (P < MaxParts) {
    if (parts > P) return runPartsFrom<Body, V, P + 1, MaxParts>(parts, first, args...);
  }
  Body::template run<V, P>(first, args...);
}
}  // namespace detail

// Inside a kernel's run<Build>: Body::run<V, P>(first, args...) over parts
// first … first + P − 1 of the build's vector V, the fewest that cover
// lanes [begin, end) of a row of Lanes lanes (end > begin). Part first + h
// holds lanes (first + h)·W to (first + h)·W + W − 1.
template <class Build, class Body, int Lanes, class... Args>
SYNTH_SHARED_BODY void runPartsIn(int begin, int end, Args&... args) {
  typedef typename Build::V V;
  constexpr int w = int(sizeof(V) / sizeof(float));
  const int first = begin / w;
  detail::runPartsFrom<Body, V, 1, Lanes / w>((end + w - 1) / w - first, first, args...);
}

namespace detail {

template <class Body, int Lanes>
struct OverParts {
  template <class Build, class... Args>
  static SYNTH_SHARED_BODY void run(const int& begin, const int& end, Args&... args) {
    runPartsIn<Build, Body, Lanes>(begin, end, args...);
  }
};
}  // namespace detail

// runPartsIn in the processor's build.
template <class Body, int Lanes = kLanes, class... Args>
void runParts(int begin, int end, Args&&... args) {
  dispatch<detail::OverParts<Body, Lanes>>(begin, end, args...);
}

}  // namespace synth
