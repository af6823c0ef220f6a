// The run-time choice between the two builds of every lane kernel: the plain
// build for any x86-64 processor (four-lane SSE vectors) and the wide build
// for processors with AVX2 (eight-lane vectors), picked per call.
//
// A kernel is a struct whose `template <class Build> static run(...)` is a
// SYNTH_SHARED_BODY function; dispatch<Kernel>(args...) runs the instance
// of the processor's build. Only the wide instance carries the AVX2 target
// attribute, so nothing else of the program needs AVX2.
//
// The wide build only changes how many lanes each instruction carries:
// AVX2 brings no fused multiply-add (FMA is a separate extension that the
// target attribute leaves off, and the sources build with
// -ffp-contract=off), so every lane sees the same single-precision
// operations as in the plain build and the samples do not change.
#pragma once

#include <utility>

#include "sound/lanes/vector.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SYNTH_HAVE_WIDE_VECTORS 1
#define SYNTH_WIDE_TARGET __attribute__((target("avx2")))
#else
#define SYNTH_HAVE_WIDE_VECTORS 0
#define SYNTH_WIDE_TARGET
#endif

namespace synth {

// The builds a kernel is instantiated for: V is its register-sized vector.
struct PlainBuild {
  typedef V4 V;
  static constexpr bool kWide = false;
};
struct WideBuild {
  typedef V8 V;
  static constexpr bool kWide = true;
};

// True where the wide build runs: the processor has AVX2 and it was not
// switched off.
bool wideVectorsEnabled();

// Switches the wide build off, or back on where the processor has it, for
// the life of the scope: tests run every kernel in both builds. Restores
// the previous setting also when an assertion leaves the scope early.
class BuildScope {
 public:
  explicit BuildScope(bool wide);
  ~BuildScope();
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  bool previous_;
};

namespace detail {
template <class Kernel, class... Args>
void runPlain(Args&&... args) {
  Kernel::template run<PlainBuild>(args...);
}
template <class Kernel, class... Args>
SYNTH_WIDE_TARGET void runWide(Args&&... args) {
  Kernel::template run<WideBuild>(args...);
}
}  // namespace detail

template <class Kernel, class... Args>
void dispatch(Args&&... args) {
#if SYNTH_HAVE_WIDE_VECTORS
  if (wideVectorsEnabled()) {
    detail::runWide<Kernel>(std::forward<Args>(args)...);
    return;
  }
#endif
  detail::runPlain<Kernel>(std::forward<Args>(args)...);
}

}  // namespace synth
