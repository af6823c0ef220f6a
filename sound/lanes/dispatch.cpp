// Run-time choice between the plain and the wide build of the lane kernels.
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

BuildScope::BuildScope(bool wide) : previous_(wideSetting()) {
  wideSetting() = wide && processorHasAvx2();
}

BuildScope::~BuildScope() {
  wideSetting() = previous_;
}

}  // namespace synth
