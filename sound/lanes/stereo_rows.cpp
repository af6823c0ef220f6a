// Moves the interleaved buffers of a group of four channels into rows and
// back. A row is four stereo frames, one per channel, so a frame travels as
// one 64-bit unit: the AVX2 build transposes four frames by four channels
// in registers, the plain build puts each row together from two 16-byte
// halves. (Filling a row with 8-byte stores and reading it back whole would
// stall on store forwarding.)
#include <algorithm>

#include "sound/lanes/stereo_lanes.h"

namespace synth {
namespace lanes {

namespace {

// What the lanes of missing channels read: a silent interleaved frame.
const float kSilentFrame[2 * kMaxFrameSize] = {};

typedef Rows<4> Rows4;

#if SYNTH_HAVE_WIDE_VECTORS

// Frames [i, n) two channels to a half row.
SYNTH_SHARED_BODY void gatherPairs(Rows4& rows, const float* const* in, int i, int n) {
  for (; i < n; ++i) {
    float* row = reinterpret_cast<float*>(&rows.row[i]);
    for (int k = 0; k < 4; k += 2) {
      const __m128i pair =
          _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[k] + 2 * i)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[k + 1] + 2 * i)));
      _mm_store_si128(reinterpret_cast<__m128i*>(row + 2 * k), pair);
    }
  }
}
SYNTH_SHARED_BODY void scatterPairs(const Rows4& rows, float* const* out, int used, int i, int n) {
  for (; i < n; ++i) {
    const float* row = reinterpret_cast<const float*>(&rows.row[i]);
    for (int k = 0; k < used; k += 2) {
      const __m128d pair = _mm_load_pd(reinterpret_cast<const double*>(row + 2 * k));
      _mm_storel_pd(reinterpret_cast<double*>(out[k] + 2 * i), pair);
      if (k + 1 < used) _mm_storeh_pd(reinterpret_cast<double*>(out[k + 1] + 2 * i), pair);
    }
  }
}

// Four by four frames; the transpose is its own inverse.
SYNTH_WIDE_TARGET inline void transposeFrames(__m256d* r) {
  const __m256d t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
  const __m256d t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
  r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
  r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
  r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

SYNTH_WIDE_TARGET void gatherWide(Rows4& rows, const float* const* in, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m256d r[4];
    for (int k = 0; k < 4; ++k)
      r[k] = _mm256_loadu_pd(reinterpret_cast<const double*>(in[k] + 2 * i));
    transposeFrames(r);
    for (int j = 0; j < 4; ++j) _mm256_store_pd(reinterpret_cast<double*>(&rows.row[i + j]), r[j]);
  }
  gatherPairs(rows, in, i, n);
}
SYNTH_WIDE_TARGET void scatterWide(const Rows4& rows, float* const* out, int used, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m256d r[4];
    for (int j = 0; j < 4; ++j)
      r[j] = _mm256_load_pd(reinterpret_cast<const double*>(&rows.row[i + j]));
    transposeFrames(r);
    for (int k = 0; k < used; ++k)
      _mm256_storeu_pd(reinterpret_cast<double*>(out[k] + 2 * i), r[k]);
  }
  scatterPairs(rows, out, used, i, n);
}

void gatherBuild(Rows4& rows, const float* const* in, int n) {
  if (wideVectorsEnabled()) {
    gatherWide(rows, in, n);
  } else {
    gatherPairs(rows, in, 0, n);
  }
}
void scatterBuild(const Rows4& rows, float* const* out, int used, int n) {
  if (wideVectorsEnabled()) {
    scatterWide(rows, out, used, n);
  } else {
    scatterPairs(rows, out, used, 0, n);
  }
}

#else

void gatherBuild(Rows4& rows, const float* const* in, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) std::memcpy(rows.frame(i, k), in[k] + 2 * i, 8);
  }
}
void scatterBuild(const Rows4& rows, float* const* out, int used, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < used; ++k)
      std::memcpy(out[k] + 2 * i, reinterpret_cast<const float*>(&rows.row[i]) + 2 * k, 8);
  }
}

#endif

}  // namespace

void gatherRows(Rows4& rows, float* const* buffers, int used, int n) {
  const float* in[4];
  for (int k = 0; k < 4; ++k) in[k] = k < used ? buffers[k] : kSilentFrame;
  gatherBuild(rows, in, n);
}

void scatterRows(const Rows4& rows, float* const* buffers, int used, int n) {
  scatterBuild(rows, buffers, std::min(used, 4), n);
}

}  // namespace lanes
}  // namespace synth
