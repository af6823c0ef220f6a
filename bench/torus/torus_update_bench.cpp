// torus_update_bench: CPU cost of the torus scene's update for one frame
// (block heights, ten radius and angle evaluations, one extrusion) in the
// middle of its section, without drawing. Google Benchmark; the last line
// is the per-frame figure.
#include <benchmark/benchmark.h>

#include "content/frame_state.h"
#include "scenes/torus/torus_scene.h"

namespace {

void TorusUpdatePerFrame(benchmark::State& state) {
  static TorusScene torus;
  static Timeline timeline;
  static bool ready = false;
  static MusicLevels levels;
  if (!ready) {
    TorusLinks links;
    links.timeline = &timeline;
    links.levels = &levels;
    torus.link(links);
    ready = torus.initWithoutDrawing() == 0;
  }
  if (!ready) {
    state.SkipWithError("init failed");
    return;
  }
  torus.active = 1;
  levels.left[6] = levels.right[6] = 0.3f;
  constexpr double kStep = 1.0 / 60.0;
  double t = 70.0;
  for (auto _ : state) {
    torus.update(t, kStep);
    t += kStep;
    benchmark::DoNotOptimize(torus.state().rad[9]);
  }
}
BENCHMARK(TorusUpdatePerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
