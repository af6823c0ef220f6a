// The tree the boxes gather into: a seeded skeleton of line segments (roots
// spreading over the ground, a wavering trunk, branches) and the placement
// that gives every box a target near it and holds it there.
//
// Points come in pairs, one pair per segment; consecutive segments of one
// polyline store their shared joint twice. The array holds the roots (three
// segments each, from the ground to the base point), then the trunk (one
// segment per step, rising from the base point), then the branches (four
// segments each, from a trunk point to the tip).
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"

class BoxSimulation;

// The generator builds in a fixed scratch area of this many points.
constexpr int kTreeScratchPoints = 256;

struct TreeSkeleton {
  int roots = 0;
  int trunkSteps = 0;
  int branches = 0;
  int pointCount = 0;  // 6 roots + 2 trunk steps + 8 branches
  std::unique_ptr<Vec4[]> points;

  int firstTrunkPoint() const { return 6 * roots; }
  int firstBranchPoint() const { return 6 * roots + 2 * trunkSteps; }
};

// Reseeds the main generator with `seed` first, so the same arguments give
// the same tree on every run. Draws from the main generator. A shape that
// needs no point of some block or more than the scratch area holds gives an
// empty skeleton.
TreeSkeleton generateTree(int roots, int trunkSteps, int branches, uint32_t seed, const Vec4& base,
                          float stepHeight, float spread);

// Empties the simulation's free pool and holds every box (state 0) at a
// target near the skeleton: an eighth on the roots, a third on the trunk,
// spread less towards the top, the rest on the branches. Draws from the main
// generator. Does nothing with an empty skeleton.
void placeOnTree(BoxSimulation& simulation, const TreeSkeleton& tree);

// Moves the skeleton; targets already given to boxes stay where they are.
void translateTree(TreeSkeleton& tree, float dx, float dy, float dz, float dw);
