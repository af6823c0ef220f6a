// Sample rows for the lane loops: up to 64 voices (or other independent
// recursions) side by side, one row per sample and one lane per voice, so
// that a loop reads and writes whole rows instead of collecting scattered
// floats per sample.
//
// A loop body handles its lanes as register-sized parts: four-lane SSE
// vectors in the plain build, eight-lane AVX2 vectors in the wide one, and
// only as many parts as the used lanes need. Left to itself the compiler
// handles vectors wider than a register poorly, shuffling them through
// memory and general registers.
#pragma once

#include <cstdint>
#include <cstring>

#include "sound/lanes/dispatch.h"
#include "sound/lanes/frame.h"

// The parts are always inlined into their loops, so no AVX2 vector travels
// by value between functions built for different targets (which is what the
// ABI warning is about).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace synth {

constexpr int kLanes = 64;

struct alignas(64) LaneFloats {
  float v[kLanes];
};
struct alignas(64) LaneWords {
  uint32_t v[kLanes];
};
struct LaneRows {
  LaneFloats row[kMaxFrameSize];
};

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

typedef float V4 __attribute__((vector_size(16)));
typedef float V8 __attribute__((vector_size(32)));
typedef int32_t M4 __attribute__((vector_size(16)));

// The integer vectors of a float vector's width.
template <typename V>
struct LaneInts;
template <>
struct LaneInts<V4> {
  typedef uint32_t U __attribute__((vector_size(16)));
  typedef int32_t I __attribute__((vector_size(16)));
};
template <>
struct LaneInts<V8> {
  typedef uint32_t U __attribute__((vector_size(32)));
  typedef int32_t I __attribute__((vector_size(32)));
};

// Part h of a lane value: lanes h·W to h·W + W − 1 for a W-lane vector V.
template <typename V, typename S>
SYNTH_SHARED_BODY V part(const S& x, int h) {
  V v;
  std::memcpy(&v, reinterpret_cast<const char*>(&x) + h * sizeof(V), sizeof v);
  return v;
}
template <typename V, typename S>
SYNTH_SHARED_BODY void setPart(S& x, int h, const V& v) {
  std::memcpy(reinterpret_cast<char*>(&x) + h * sizeof(V), &v, sizeof v);
}

typedef int32_t M8 __attribute__((vector_size(32)));

// Four lanes by four samples: r[k] holds four values of one lane before and
// four lanes of one sample after (its own inverse).
SYNTH_SHARED_BODY void transposeSquare(V4* r) {
  const V4 t0 = __builtin_shuffle(r[0], r[1], M4{0, 4, 1, 5});
  const V4 t1 = __builtin_shuffle(r[0], r[1], M4{2, 6, 3, 7});
  const V4 t2 = __builtin_shuffle(r[2], r[3], M4{0, 4, 1, 5});
  const V4 t3 = __builtin_shuffle(r[2], r[3], M4{2, 6, 3, 7});
  r[0] = __builtin_shuffle(t0, t2, M4{0, 1, 4, 5});
  r[1] = __builtin_shuffle(t0, t2, M4{2, 3, 6, 7});
  r[2] = __builtin_shuffle(t1, t3, M4{0, 1, 4, 5});
  r[3] = __builtin_shuffle(t1, t3, M4{2, 3, 6, 7});
}

// The same eight by eight in AVX2 registers.
SYNTH_SHARED_BODY void transposeSquare(V8* r) {
  V8 t[8], u[8];
#pragma GCC unroll 4
  for (int k = 0; k < 8; k += 2) {
    t[k] = __builtin_shuffle(r[k], r[k + 1], M8{0, 8, 1, 9, 4, 12, 5, 13});
    t[k + 1] = __builtin_shuffle(r[k], r[k + 1], M8{2, 10, 3, 11, 6, 14, 7, 15});
  }
#pragma GCC unroll 2
  for (int k = 0; k < 8; k += 4) {
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
      u[k + 2 * j] = __builtin_shuffle(t[k + j], t[k + j + 2], M8{0, 1, 8, 9, 4, 5, 12, 13});
      u[k + 2 * j + 1] = __builtin_shuffle(t[k + j], t[k + j + 2], M8{2, 3, 10, 11, 6, 7, 14, 15});
    }
  }
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    r[k] = __builtin_shuffle(u[k], u[k + 4], M8{0, 1, 2, 3, 8, 9, 10, 11});
    r[k + 4] = __builtin_shuffle(u[k], u[k + 4], M8{4, 5, 6, 7, 12, 13, 14, 15});
  }
}

// Lane l of row i becomes in[l][i] for the first `lanes` lanes (a multiple
// of four; in has that many entries).
void gatherRows(LaneRows& rows, const float* const* in, int lanes, int n);
// out[l][i] becomes lane l of row i for the first `lanes` lanes (a multiple
// of four).
void scatterRows(const LaneRows& rows, float* const* out, int lanes, int n);

// Lanes in slots of four: slot s holds lanes 4s … 4s + 3, the first
// count[s] of them in use. For every slot with a buffer, out[s] (interleaved
// stereo, n frames) receives per sample the sum of the slot's lanes of
// `left` and of `right`, added in lane order onto zero, as adding them one
// after another into a cleared buffer would.
void sumSlotsInterleaved(const LaneRows& left, const LaneRows& right, const int* count,
                         float* const* out, int slots, int n);

// Adds the terms of the voice chain into an interleaved stereo channel
// buffer, voice by voice in list order: each sample sums its voices in the
// same order as Voice::addTo one voice after another.
void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n);

// The lanes a body must have valid input for when `used` lanes carry work:
// whole parts of the widest build.
inline int coveredLanes(int used) {
  return (used + 7) / 8 * 8;
}

// Body::run<V, P>(first, args...) over parts first … first + P − 1, the
// fewest that cover lanes [begin, end) (end > begin).
template <class Body, typename V, int P, class... Args>
SYNTH_SHARED_BODY void runPartsFrom(int parts, int first, Args&... args) {
  if constexpr (P < kLanes * 4 / int(sizeof(V))) {
    if (parts > P) return runPartsFrom<Body, V, P + 1>(parts, first, args...);
  }
  Body::template run<V, P>(first, args...);
}
template <class Body, class... Args>
void runPlainLaneRange(int begin, int end, Args&... args) {
  const int first = begin / 4;
  runPartsFrom<Body, V4, 1>((end + 3) / 4 - first, first, args...);
}
template <class Body, class... Args>
SYNTH_WIDE_TARGET void runWideLaneRange(int begin, int end, Args&... args) {
  const int first = begin / 8;
  runPartsFrom<Body, V8, 1>((end + 7) / 8 - first, first, args...);
}
template <class Body, class... Args>
void runLaneRange(int begin, int end, Args&... args) {
  if (wideVectorsEnabled()) {
    runWideLaneRange<Body>(begin, end, args...);
  } else {
    runPlainLaneRange<Body>(begin, end, args...);
  }
}

// Body::run<V, P>(args...) over parts 0 … P − 1, the fewest that cover
// lanes [0, used), in the wide build where the processor has it.
template <class Body>
struct FromFirstPart {
  template <typename V, int P, class... Args>
  SYNTH_SHARED_BODY static void run(int /*first*/, Args&... args) {
    Body::template run<V, P>(args...);
  }
};
template <class Body, class... Args>
void runLanes(int used, Args&... args) {
  runLaneRange<FromFirstPart<Body>>(0, used, args...);
}

}  // namespace synth

#pragma GCC diagnostic pop
