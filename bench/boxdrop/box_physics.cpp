// box_physics: one frame of the box simulation (integrate + step with the
// derived vertex arrays) for the show's 4000 boxes in its heaviest stretch:
// from the moment the tree drops, all boxes free, falling and piling up on
// the floor, until the boxes start leaving for the tori 6.5 s later.
//
// One core, the solver the processor runs fastest (or the one named as the
// first argument: reference, lanes4, lanes8). Each 60 Hz frame is timed on
// its own; prints the mean over the stretch and over its worst second. The
// last line is "ms per step: N" with the worst second's mean; the line
// "state checksum" before it tells whether two builds or solvers ended the
// stretch in the same state.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/scenes/boxdrop/show_boxes.h"

namespace {

constexpr int kStretchSteps = 390;  // 6.5 s at 60 Hz
constexpr int kWindowSteps = 60;

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

const char* solverName(BoxSolver s) {
  switch (s) {
    case BoxSolver::Reference:
      return "reference";
    case BoxSolver::Lanes4:
      return "lanes4";
    case BoxSolver::Lanes8:
      return "lanes8";
  }
  return "?";
}

// FNV-1a over the particles, their last positions and the drawn triangles.
uint64_t stateChecksum(const BoxSimulation& sim) {
  uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](const Vec4* v, int count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(v);
    for (size_t i = 0; i < sizeof(Vec4) * static_cast<size_t>(count); ++i)
      h = (h ^ bytes[i]) * 1099511628211ull;
  };
  const int particles = kBoxCorners * sim.boxCount();
  mix(sim.positions(), particles);
  mix(sim.previousPositions(), particles);
  mix(sim.cornerNormals(), particles);
  // The drawn triangles corner by corner, whatever the vertex layout.
  const uint32_t* triangles = sim.faceIndices();
  for (int v = 0; v < kBoxVertices * sim.boxCount(); ++v)
    mix(&sim.vertexPositions()[triangles[v]], 1);
  for (int v = 0; v < kBoxVertices * sim.boxCount(); ++v)
    mix(&sim.vertexNormals()[triangles[v]], 1);
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  static BoxSimulation sim;
  TreeSkeleton tree;
  if (argc > 1) {
    if (std::strcmp(argv[1], "reference") == 0)
      sim.setSolver(BoxSolver::Reference);
    else if (std::strcmp(argv[1], "lanes4") == 0)
      sim.setSolver(BoxSolver::Lanes4);
    else if (std::strcmp(argv[1], "lanes8") == 0)
      sim.setSolver(BoxSolver::Lanes8);
  }
  buildShowBoxes(sim, tree);
  dropShowTree(sim);

  std::vector<double> times(kStretchSteps);
  for (int i = 0; i < kStretchSteps; ++i) {
    const auto start = std::chrono::steady_clock::now();
    sim.integrate(kShowStep);
    sim.step();
    times[i] = milliseconds(std::chrono::steady_clock::now() - start);
  }
  double total = 0, worst = 0;
  for (int i = 0; i < kStretchSteps; ++i) total += times[i];
  for (int i = 0; i + kWindowSteps <= kStretchSteps; ++i) {
    double window = 0;
    for (int k = i; k < i + kWindowSteps; ++k) window += times[k];
    worst = std::max(worst, window / kWindowSteps);
  }
  std::printf("solver: %s\n", solverName(sim.solver()));
  // The state the stretch ends in, so that a faster form can be checked
  // against an older build or another solver: the same bits, the same sum.
  std::printf("state checksum: %016llx\n", static_cast<unsigned long long>(stateChecksum(sim)));
  std::printf("boxes: %d, steps timed: %d\n", sim.boxCount(), kStretchSteps);
  std::printf("mean over the stretch: %.3f ms\n", total / kStretchSteps);
  std::printf("ms per step: %.3f\n", worst);
  return 0;
}
