// Run-time choice between the plain and the AVX2 block loops.
#include "sound/lanes/dispatch.h"

namespace synth {

namespace {

bool processorHasAvx2() {
#if SYNTH_HAVE_WIDE_VECTORS
  // This may run before the run-time library's own start-up code has
  // identified the processor.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Read once per block by the dispatching loops; written only by tests.
bool& wideSetting() {
  static bool enabled = processorHasAvx2();
  return enabled;
}

}  // namespace

bool wideVectorsEnabled() {
  return wideSetting();
}

bool setWideVectorsEnabled(bool on) {
  const bool previous = wideSetting();
  wideSetting() = on && processorHasAvx2();
  return previous;
}

}  // namespace synth
