// The show's box set-up for tests and benchmarks.
#include "tests/scenes/boxdrop/show_boxes.h"

#include "content/random.h"

namespace {
constexpr uint32_t kShowSeed = 1235;
constexpr float kStartUpStep = 0.03f;
constexpr int kArrivalSteps = 150;  // 0.85^150: the boxes sit on their targets
}  // namespace

void runSteps(BoxSimulation& sim, int steps, float h) {
  for (int i = 0; i < steps; ++i) {
    // One integrate and one step make up a frame, so `steps` times `h` is the simulated time.
    sim.integrate(h);
    sim.step();
  }
}

void buildShowBoxes(BoxSimulation& sim, TreeSkeleton& tree) {
  seedRandom(kShowSeed);
  for (int i = 0; i < BoxSimulation::kCapacity; ++i) {
    // Three separate declarators fix the order of the draws. As call arguments their order would
    // be unspecified, and the same seed could scatter the boxes differently.
    const double r1 = randomSigned(), r2 = randomSigned(), r3 = randomSigned();
    sim.addBox(Vec4(static_cast<float>(400 * r3), static_cast<float>(500 + 40 * r2),
                    static_cast<float>(400 * r1), 0),
               Vec4(3, 3, 3, 0));
  }
  tree = generateTree(4, 20, 8, 14676, Vec4(0, 0, 0, 0), 15, 380);
  // 100 steps of 0.03 s give 3 s of falling before the placement.
  runSteps(sim, 100, kStartUpStep);
  placeOnTree(sim, tree);
  runSteps(sim, 40, kStartUpStep);
}

void dropShowTree(BoxSimulation& sim) {
  runSteps(sim, kArrivalSteps, kShowStep);
  // Boxes that are not held are skipped.
  for (int b = 0; b < sim.boxCount(); ++b)
    if (sim.isHeld(b)) sim.releaseBox(b);
  sim.shufflePool();
}
