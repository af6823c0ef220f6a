// A second build of a few vectorising block loops for 256-bit AVX2 registers,
// picked at run time where the processor has them.
//
// The wide build only changes how many lanes each instruction carries: AVX2
// brings no fused multiply-add (FMA is a separate extension that the target
// attribute leaves off, and the sources build with -ffp-contract=off), so
// every lane sees the same single-precision operations as the plain build
// and the samples do not change.
#pragma once

namespace synth {

// True where the wide loops run: the processor has AVX2 and they were not
// switched off.
bool wideVectorsEnabled();
// Switches the wide loops off or back on (where available), so that tests
// can compare both builds of each loop. Returns the previous setting.
bool setWideVectorsEnabled(bool on);

}  // namespace synth

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SYNTH_HAVE_WIDE_VECTORS 1
// Marks the AVX2 instance of a loop; the loop body itself is one
// always-inlined function shared by both instances.
#define SYNTH_WIDE_TARGET __attribute__((target("avx2")))
#define SYNTH_SHARED_BODY inline __attribute__((always_inline))
#else
#define SYNTH_HAVE_WIDE_VECTORS 0
#define SYNTH_WIDE_TARGET
#define SYNTH_SHARED_BODY inline
#endif

// Defines `name` params, which runs `name##Body` args through its plain or
// its AVX2 instance, and the two instances themselves.
#define SYNTH_WIDE_DISPATCH(name, params, args) \
  void name##Plain params {                     \
    name##Body args;                            \
  }                                             \
  SYNTH_WIDE_TARGET void name##Wide params {    \
    name##Body args;                            \
  }                                             \
  void name params {                            \
    if (wideVectorsEnabled()) {                 \
      name##Wide args;                          \
    } else {                                    \
      name##Plain args;                         \
    }                                           \
  }
