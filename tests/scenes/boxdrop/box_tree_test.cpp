// The show's tree: its skeleton from the show's seed and the placement of
// all 4000 boxes on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "content/random.h"
#include "scenes/boxdrop/box_physics.h"
#include "scenes/boxdrop/box_tree.h"

namespace {

TreeSkeleton showTree() {
  return generateTree(4, 20, 8, 14676, Vec4(0, 0, 0, 0), 15, 380);
}

bool same(const Vec4& a, const Vec4& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Distance from p to the segment [a, b].
float segmentDistance(const Vec4& p, const Vec4& a, const Vec4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float len2 = dx * dx + dy * dy + dz * dz;
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0;
  t = std::fmin(1.0f, std::fmax(0.0f, t));
  const float ex = a.x + dx * t - p.x, ey = a.y + dy * t - p.y, ez = a.z + dz * t - p.z;
  return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// Nearest segment among segments [first, last) of the skeleton.
float nearest(const TreeSkeleton& tree, const Vec4& p, int firstPoint, int endPoint) {
  float best = 1e9f;
  for (int i = firstPoint; i < endPoint; i += 2)
    best = std::fmin(best, segmentDistance(p, tree.points[i], tree.points[i + 1]));
  return best;
}

TEST(BoxTree, ShowSeedGivesTheSameConnectedSkeletonInsideTheWorld) {
  const TreeSkeleton tree = showTree();
  ASSERT_EQ(tree.pointCount, 128);
  ASSERT_EQ(tree.firstTrunkPoint(), 24);
  ASSERT_EQ(tree.firstBranchPoint(), 64);
  const Vec4 base(0, 0, 0, 0);
  EXPECT_TRUE(same(tree.points[5], base)) << "the first root ends at the base";
  EXPECT_TRUE(same(tree.points[24], base)) << "the trunk starts at the base";

  // Each polyline repeats its joints; the trunk rises one step height per
  // segment; every branch starts on the trunk.
  for (int r = 0; r < 4; ++r) {
    const Vec4* p = &tree.points[6 * r];
    EXPECT_TRUE(same(p[1], p[2]) && same(p[3], p[4]) && same(p[5], base)) << "root " << r;
  }
  for (int m = 0; m < 20; ++m) {
    const Vec4* p = &tree.points[24 + 2 * m];
    if (m > 0) {
      EXPECT_TRUE(same(p[0], p[-1])) << "trunk step " << m;
    }
    EXPECT_NEAR(p[1].y - p[0].y, 15.0f, 1e-3f);
  }
  for (int b = 0; b < 8; ++b) {
    const Vec4* p = &tree.points[64 + 8 * b];
    EXPECT_TRUE(same(p[1], p[2]) && same(p[3], p[4]) && same(p[5], p[6])) << "branch " << b;
    bool onTrunk = false;
    for (int i = 24; i < 64; ++i) onTrunk = onTrunk || same(p[0], tree.points[i]);
    EXPECT_TRUE(onTrunk) << "branch " << b;
  }

  // Horizontally inside the contact grid (x, z in [-400, 400]); vertically
  // from the roots just below the base to the branch tips, inside the world.
  for (int i = 0; i < tree.pointCount; ++i) {
    const Vec4& p = tree.points[i];
    EXPECT_LE(std::fabs(p.x), 400.0f) << i;
    EXPECT_LE(std::fabs(p.z), 400.0f) << i;
    EXPECT_GE(p.y, -20.0f) << i;
    EXPECT_LE(p.y, 800.0f) << i;
    EXPECT_EQ(p.w, 0.0f) << i;
  }

  const TreeSkeleton again = showTree();
  EXPECT_EQ(std::memcmp(tree.points.get(), again.points.get(), sizeof(Vec4) * tree.pointCount), 0);
}

TEST(BoxTree, ShowTreeCarriesTheBoxDropLetters) {
  // Where the box-drop scene hangs its 26 letters: each lies beside one of
  // the skeleton's segments, among the boxes spread around it. A tree grown
  // any differently from the same seed would leave them in the air.
  const Vec4 letters[] = {
      {-14.88f, 330.99f, 19.42f, 0},  {-18.90f, 327.62f, 44.81f, 0},
      {-31.03f, 322.66f, 66.43f, 0},  {142.76f, 157.48f, -36.06f, 0},
      {129.34f, 155.12f, -26.34f, 0}, {117.70f, 148.67f, -15.38f, 0},
      {107.84f, 141.98f, 1.85f, 0},   {91.719f, 145.87f, 12.38f, 0},
      {78.434f, 147.58f, 24.05f, 0},  {62.825f, 150.02f, 33.32f, 0},
      {38.42f, 99.68f, 21.77f, 0},    {25.76f, 105.41f, 12.51f, 0},
      {15.67f, 112.46f, -5.72f, 0},   {8.73f, 125.65f, -26.04f, 0},
      {-4.34f, 118.81f, -34.86f, 0},  {-20.62f, 104.77f, -45.77f, 0},
      {141.81f, 132.14f, -15.24f, 0}, {156.56f, 134.95f, -28.28f, 0},
      {175.01f, 132.33f, -40.66f, 0}, {184.42f, 121.40f, -49.64f, 0},
      {190.75f, 108.90f, -55.94f, 0}, {199.05f, 91.36f, -59.22f, 0},
      {205.59f, 85.26f, -67.87f, 0},  {224.83f, 83.16f, -71.99f, 0},
      {231.90f, 79.78f, -85.14f, 0},  {248.33f, 84.47f, -91.13f, 0},
  };
  const TreeSkeleton tree = showTree();
  for (const Vec4& p : letters)
    EXPECT_LT(nearest(tree, p, 0, tree.pointCount), 25.0f) << p.x << ", " << p.y << ", " << p.z;
}

TEST(BoxTree, OversizedOrEmptyShapesGiveNoSkeleton) {
  EXPECT_EQ(generateTree(4, 20, 24, 1, Vec4(), 15, 380).pointCount, 256);
  EXPECT_EQ(generateTree(4, 20, 25, 1, Vec4(), 15, 380).pointCount, 0);  // 264 points
  EXPECT_EQ(generateTree(0, 20, 8, 1, Vec4(), 15, 380).pointCount, 0);
}

TEST(BoxTree, PlacesAllBoxesNearTheirPartOfTheTree) {
  static BoxSimulation sim;
  lcgSeed(1);
  for (int i = 0; i < BoxSimulation::kCapacity; ++i)
    sim.addBox(Vec4(0, 500, 0, 0), Vec4(3, 3, 3, 0));
  sim.releaseAll();
  const TreeSkeleton tree = showTree();
  placeOnTree(sim, tree);
  EXPECT_EQ(sim.poolSize(), 0);

  // 500 on the roots, 1333 on the trunk, 2167 on the branches, each no
  // further from its part than its spread allows (12, 20 and 10 times a
  // vector of unit components; twice that upwards on the roots).
  struct Group {
    int first, end, firstPoint, endPoint;
    float reach;
  } groups[] = {
      {0, 500, 0, 24, 12 * std::sqrt(6.0f)},
      {500, 1833, 24, 64, 20 * std::sqrt(3.0f)},
      {1833, 4000, 64, 128, 10 * std::sqrt(3.0f)},
  };
  for (const Group& g : groups) {
    for (int b = g.first; b < g.end; ++b) {
      ASSERT_TRUE(sim.isHeld(b));
      ASSERT_EQ(sim.boxState(b), 0.0f);
      const Vec4 t = sim.boxTargets()[b];
      ASSERT_LE(nearest(tree, t, g.firstPoint, g.endPoint), g.reach * 1.001f) << "box " << b;
    }
  }
  // The first branch boxes all sit on the branch bases.
  for (int b = 1833; b < 1843; ++b)
    EXPECT_LE(nearest(tree, sim.boxTargets()[b], 64, 128), 10 * std::sqrt(3.0f) * 1.001f);

  // The same generator state places the same way.
  const Vec4 first = sim.boxTargets()[0], last = sim.boxTargets()[3999];
  seedRandom(14676);
  const TreeSkeleton again = showTree();
  placeOnTree(sim, again);
  EXPECT_TRUE(same(sim.boxTargets()[0], first));
  EXPECT_TRUE(same(sim.boxTargets()[3999], last));
}

TEST(BoxTree, TranslationMovesTheSkeletonButNoTarget) {
  static BoxSimulation sim;
  lcgSeed(1);
  for (int i = 0; i < 80; ++i) sim.addBox(Vec4(0, 500, 0, 0), Vec4(3, 3, 3, 0));
  TreeSkeleton tree = showTree();
  placeOnTree(sim, tree);
  const Vec4 target = sim.boxTargets()[7];
  const Vec4 before = tree.points[100];
  translateTree(tree, 90, 0, 0, 0);
  EXPECT_EQ(tree.points[100].x, before.x + 90);
  EXPECT_EQ(tree.points[100].y, before.y);
  EXPECT_TRUE(same(sim.boxTargets()[7], target));
  placeOnTree(sim, tree);
  EXPECT_GT(sim.boxTargets()[79].x - target.x, -1000.0f);
}

}  // namespace
