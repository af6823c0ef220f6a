// The box simulation's behaviour: falling, resting, holding, contacts
// through the grid, the free pool, and the lane solvers against the
// reference bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "content/random.h"
#include "scenes/boxdrop/box_physics.h"
#include "scenes/boxdrop/box_solver_lanes.h"
#include "tests/scenes/boxdrop/show_boxes.h"

namespace {

constexpr float kH = 3.0f;  // half edge of the show's boxes

// Adds a box and then puts it exactly at `centre`, unturned and at rest
// (addBox scatters and spins new boxes).
int addBoxAt(BoxSimulation& sim, const Vec4& centre) {
  const int b = sim.boxCount();
  sim.addBox(centre, Vec4(kH, kH, kH, 0));
  for (int k = 0; k < kBoxCorners; ++k) {
    const float* s = kCornerSigns[k];
    const Vec4 p(centre.x + s[0] * kH, centre.y + s[1] * kH, centre.z + s[2] * kH, 0);
    sim.positions()[kBoxCorners * b + k] = p;
    sim.previousPositions()[kBoxCorners * b + k] = p;
  }
  sim.setBoxCentre(b, centre);
  return b;
}

// Largest difference between a box's constraint lengths and their rests.
float shapeError(const BoxSimulation& sim, int box) {
  float worst = 0;
  for (int c = 0; c < kBoxConstraints; ++c) {
    const BoxConstraint& k = sim.constraints()[kBoxConstraints * box + c];
    const Vec4& a = sim.positions()[k.first];
    const Vec4& b = sim.positions()[k.second];
    const float len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                (b.z - a.z) * (b.z - a.z));
    worst = std::fmax(worst, std::fabs(len - k.rest));
  }
  return worst;
}

float lowestCorner(const BoxSimulation& sim, int box) {
  float low = 1e9f;
  for (int k = 0; k < kBoxCorners; ++k)
    low = std::fmin(low, sim.positions()[kBoxCorners * box + k].y);
  return low;
}

float distance(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

class BoxSimulationTest : public ::testing::Test {
 protected:
  void SetUp() override { lcgSeed(1); }
  std::unique_ptr<BoxSimulation> sim{new BoxSimulation};
};

TEST_F(BoxSimulationTest, BoxAtRestOnTheGroundStaysPutAndKeepsItsShape) {
  const Vec4 centre(10, BoxSimulation::kGroundY + kH, -30, 0);
  const int b = addBoxAt(*sim, centre);
  Vec4 start[kBoxCorners];
  std::memcpy(start, sim->positions(), sizeof start);
  // Ten seconds: the soft constraints give a little under the box's weight
  // (its bottom sinks about 0.005 into the ground), nothing more.
  runSteps(*sim, 600, kShowStep);
  for (int k = 0; k < kBoxCorners; ++k)
    EXPECT_LT(distance(sim->positions()[k], start[k]), 0.05f) << "corner " << k;
  EXPECT_LT(shapeError(*sim, b), 0.02f);
  EXPECT_NEAR(lowestCorner(*sim, b), BoxSimulation::kGroundY, 0.01f);
}

TEST_F(BoxSimulationTest, DroppedBoxFallsWithoutDampingAndSettlesOnTheGround) {
  const float y0 = 100;
  const int b = addBoxAt(*sim, Vec4(0, y0, 0, 0));
  // Verlet from rest: after n steps the box has fallen g h^2 n(n + 1) / 2.
  // Float rounding adds up to a few thousandths; a damping of even 0.1 % per
  // step would lose over 2 %.
  const int n = 60;
  runSteps(*sim, n, kShowStep);
  const float fallen = 19.81f * kShowStep * kShowStep * n * (n + 1) / 2;
  EXPECT_NEAR(sim->boxCentre(b).y, y0 - fallen, 0.01f * fallen);
  EXPECT_LT(shapeError(*sim, b), 1e-3f);

  runSteps(*sim, 900, kShowStep);
  EXPECT_NEAR(lowestCorner(*sim, b), BoxSimulation::kGroundY, 0.05f);
  const Vec4* p = sim->positions();
  const Vec4* old = sim->previousPositions();
  for (int k = 0; k < kBoxCorners; ++k) {
    EXPECT_LT(std::fabs(p[k].x - old[k].x) + std::fabs(p[k].z - old[k].z), 1e-3f) << k;
  }
  EXPECT_LT(shapeError(*sim, b), 0.05f);
}

TEST_F(BoxSimulationTest, GroundFrictionOnlyActsInTheGroundsSkin) {
  // Two boxes sliding sideways, one resting on the ground and one pushed
  // 1.0 into it (deeper than the skin of 0.3 half edges). Friction drags
  // the last positions of the first one's bottom corners after the
  // current ones; the second one keeps them where integration left them.
  const float vx = 0.5f;
  for (float bottom : {BoxSimulation::kGroundY, BoxSimulation::kGroundY - 1.0f}) {
    const int b = addBoxAt(*sim, Vec4(100.0f * sim->boxCount(), bottom + kH, 0, 0));
    for (int k = 0; k < kBoxCorners; ++k) sim->previousPositions()[kBoxCorners * b + k].x -= vx;
  }
  Vec4 before[2 * kBoxCorners];
  std::memcpy(before, sim->positions(), sizeof before);
  sim->integrate(kShowStep);
  sim->step();
  for (int k = 0; k < 4; ++k) {  // the bottom corners
    const Vec4& skin = sim->previousPositions()[k];
    const Vec4& deep = sim->previousPositions()[kBoxCorners + k];
    EXPECT_NEAR(skin.x - before[k].x, vx * 0.05f, vx * 0.01f) << k;
    EXPECT_EQ(deep.x, before[kBoxCorners + k].x) << k;
  }
  // The clamp lifted the deep box's bottom to the ground before the
  // constraints pulled it back part of the way.
  EXPECT_GT(lowestCorner(*sim, 1), BoxSimulation::kGroundY - 0.5f);
}

TEST_F(BoxSimulationTest, HeldBoxCoversItsShareOfTheWayEachStepAndKeepsItsShape) {
  const Vec4 start(0, 200, 0, 0), target(120, 260, -60, 0);
  const int b = addBoxAt(*sim, start);
  sim->holdBox(b, target.x, target.y, target.z, 0.0f);
  EXPECT_TRUE(sim->isHeld(b));
  int done = 0;
  for (int n : {1, 5, 20}) {
    runSteps(*sim, n - done, kShowStep);
    done = n;
    const float share = 1.0f - std::pow(0.85f, static_cast<float>(n));
    const Vec4 c = sim->boxCentre(b);
    EXPECT_NEAR(c.x, start.x + (target.x - start.x) * share, 1e-2f) << n;
    EXPECT_NEAR(c.y, start.y + (target.y - start.y) * share, 1e-2f) << n;
    EXPECT_NEAR(c.z, start.z + (target.z - start.z) * share, 1e-2f) << n;
    EXPECT_LT(shapeError(*sim, b), 1e-3f) << n;
  }
  // Let go, it carries the last step's move (15 % of what was left) as its
  // motion into the next integration.
  const Vec4 before = sim->positions()[0];
  const float lastMove = sim->positions()[0].x - sim->previousPositions()[0].x;
  sim->releaseBox(b);
  sim->integrate(kShowStep);
  EXPECT_NEAR(sim->positions()[0].x - before.x, lastMove, 1e-4f);
  EXPECT_GT(lastMove, 0.0f);
}

TEST_F(BoxSimulationTest, OverlappingBoxesInOneLeafPartButNotAcrossLeaves) {
  // Leaves are 100 wide in x with a border at x = 0: the first pair sits
  // inside one leaf, the second straddles the border.
  const float y = BoxSimulation::kGroundY + kH;
  const int a = addBoxAt(*sim, Vec4(48, y, 20, 0));
  const int b = addBoxAt(*sim, Vec4(52, y, 20, 0));
  const int c = addBoxAt(*sim, Vec4(-2, y, -20, 0));
  const int d = addBoxAt(*sim, Vec4(2, y, -20, 0));
  runSteps(*sim, 1, kShowStep);
  ASSERT_EQ(sim->boxCell(a), sim->boxCell(b));
  ASSERT_NE(sim->boxCell(c), sim->boxCell(d));
  runSteps(*sim, 30, kShowStep);
  EXPECT_GT(distance(sim->boxCentre(a), sim->boxCentre(b)), 6.0f);
  EXPECT_NEAR(distance(sim->boxCentre(c), sim->boxCentre(d)), 4.0f, 1e-3f);
}

TEST(BoxGrid, LeavesTileTheRootAndFullLeavesNeverGrow) {
  lcgSeed(1);
  BoxGrid grid;
  // The leaf of a point inside the root contains it; points outside land in
  // the nearest border leaf.
  struct Case {
    Vec4 point, leafCentre;
  } cases[] = {
      {Vec4(1, 0, 1, 0), Vec4(50, -6.25f, 50, 0)},
      {Vec4(-399, -19, -399, 0), Vec4(-350, -6.25f, -350, 0)},
      {Vec4(399, 199, 399, 0), Vec4(350, 186.25f, 350, 0)},
      {Vec4(5000, -500, 0, 0), Vec4(350, -6.25f, 50, 0)},
  };
  for (const Case& k : cases) {
    const BoxGridNode* leaf = grid.leafAt(k.point);
    EXPECT_TRUE(leaf->isLeaf());
    EXPECT_EQ(leaf->centre.x, k.leafCentre.x);
    EXPECT_EQ(leaf->centre.y, k.leafCentre.y);
    EXPECT_EQ(leaf->centre.z, k.leafCentre.z);
    EXPECT_EQ(leaf->halfExtents.y, 13.75f);
  }

  const Vec4 p(10, 0, 10, 0);
  for (int b = 0; b < BoxGridNode::kLeafCapacity; ++b) ASSERT_EQ(grid.insert(p, b), grid.leafAt(p));
  int turnedAway = 0, kept = 0;
  for (int b = 1000; b < 1400; ++b) {
    const BoxGridNode* leaf = grid.insert(p, b);
    if (!leaf) {
      ++turnedAway;
      continue;
    }
    ++kept;
    bool found = false;
    for (uint16_t e : leaf->entries) found = found || e == b;
    EXPECT_TRUE(found) << "a kept box overwrites some entry";
  }
  EXPECT_EQ(grid.leafAt(p)->count, BoxGridNode::kLeafCapacity);
  EXPECT_GT(turnedAway, 150);
  EXPECT_GT(kept, 150);
  grid.clearCounts();
  EXPECT_EQ(grid.leafAt(p)->count, 0);
}

// The shipped show is a static object, so its grid is built before main,
// possibly ahead of the grid library's own statics.
BoxGrid gridBuiltBeforeMain;

TEST(BoxGrid, AGridBuiltBeforeMainHasItsRoot) {
  const BoxGridNode* low = gridBuiltBeforeMain.leafAt(Vec4(-399, -19, -399, 0));
  const BoxGridNode* high = gridBuiltBeforeMain.leafAt(Vec4(399, 199, 399, 0));
  EXPECT_EQ(low->centre.x, -350.0f);
  EXPECT_EQ(high->centre.y, 186.25f);
  EXPECT_EQ(high->halfExtents.x, 50.0f);
}

TEST_F(BoxSimulationTest, PoolIsAStackOfFreeBoxes) {
  for (int i = 0; i < 6; ++i) sim->addBox(Vec4(0, 100, 0, 0), Vec4(kH, kH, kH, 0));
  EXPECT_EQ(sim->acquireBox(1, 2, 3, 0), -1) << "nothing was released yet";

  sim->releaseAll();
  EXPECT_EQ(sim->poolSize(), 6);
  for (int expected = 5; expected >= 0; --expected) {
    EXPECT_EQ(sim->acquireBox(1, 2, 3, 0), expected);
    EXPECT_TRUE(sim->isHeld(expected));
  }
  EXPECT_EQ(sim->boxTargets()[0].x, 1);
  EXPECT_EQ(sim->acquireBox(1, 2, 3, 0), -1);

  // Holding through holdBox or setBoxState leaves the pool alone; the
  // shuffle lists each free box once and no held one.
  sim->releaseBox(4);
  sim->releaseBox(1);
  sim->releaseBox(2);
  sim->holdBox(1, 0, 0, 0, 0);
  EXPECT_EQ(sim->poolSize(), 3);
  sim->shufflePool();
  std::multiset<int> pooled;
  for (int b; (b = sim->acquireBox(0, 0, 0, 0)) != -1;) pooled.insert(b);
  EXPECT_EQ(pooled, (std::multiset<int>{2, 4}));
}

TEST(BoxSimulationAdd, StopsAtCapacityButStillDraws) {
  static BoxSimulation sim;
  lcgSeed(1);
  for (int i = 0; i < BoxSimulation::kCapacity; ++i)
    ASSERT_EQ(sim.addBox(Vec4(0, 100, 0, 0), Vec4(kH, kH, kH, 0)), 1);
  EXPECT_EQ(sim.constraintCount(), kBoxConstraints * BoxSimulation::kCapacity);
  const uint32_t before = globalLcg().state;
  EXPECT_EQ(sim.addBox(Vec4(0, 100, 0, 0), Vec4(kH, kH, kH, 0)), -1);
  Lcg expected{before};
  for (int i = 0; i < 3; ++i) expected.next();
  EXPECT_EQ(globalLcg().state, expected.state);
  EXPECT_EQ(sim.boxCount(), BoxSimulation::kCapacity);
  // New boxes are scattered by up to 10 half edges along each axis.
  for (int b = 0; b < sim.boxCount(); ++b)
    ASSERT_LE(distance(sim.boxCentre(b), Vec4(0, 100, 0, 0)), 30 * std::sqrt(3.0f) * 1.001f);
}

// --- the lane solvers against the reference ---

// First array (by name) in which the two simulations differ, or null.
const char* firstDifference(const BoxSimulation& a, const BoxSimulation& b) {
  const int n = a.boxCount();
  struct Array {
    const char* name;
    const void *x, *y;
    size_t bytes;
  } arrays[] = {
      {"positions", a.positions(), b.positions(), sizeof(Vec4) * kBoxCorners * n},
      {"previous positions", a.previousPositions(), b.previousPositions(),
       sizeof(Vec4) * kBoxCorners * n},
      {"corner normals", a.cornerNormals(), b.cornerNormals(), sizeof(Vec4) * kBoxCorners * n},
      {"vertex positions", a.vertexPositions(), b.vertexPositions(),
       sizeof(Vec4) * kBoxVertices * n},
      {"vertex normals", a.vertexNormals(), b.vertexNormals(), sizeof(Vec4) * kBoxVertices * n},
  };
  for (const Array& k : arrays)
    if (std::memcmp(k.x, k.y, k.bytes) != 0) return k.name;
  for (int box = 0; box < n; ++box) {
    const Vec4 ca = a.boxCentre(box), cb = b.boxCentre(box);
    if (std::memcmp(&ca, &cb, sizeof ca) != 0) return "centres";
    if (a.boxState(box) != b.boxState(box)) return "states";
    const BoxGridNode* la = a.boxCell(box);
    const BoxGridNode* lb = b.boxCell(box);
    const bool sameCell = (la == nullptr) == (lb == nullptr) &&
                          (!la || (la->centre.x == lb->centre.x && la->centre.y == lb->centre.y &&
                                   la->centre.z == lb->centre.z && la->count == lb->count));
    if (!sameCell) return "grid cells";
  }
  return nullptr;
}

// Steps `a` and `b` side by side from the same generator state, checking
// after every step that both drew the same numbers and hold the same bits.
void expectSameSteps(BoxSimulation& a, BoxSimulation& b, int steps, int holdAt) {
  for (int i = 0; i < steps; ++i) {
    if (i == holdAt) {
      // Mixed groups: boxes leave the pool for targets as the gathers do.
      for (BoxSimulation* s : {&a, &b}) {
        seedRandom(99);
        for (int n = 0; n < s->boxCount() / 3; ++n)
          s->acquireBox(static_cast<float>(200 * randomSigned()), 150,
                        static_cast<float>(200 * randomSigned()), 0);
      }
    }
    const uint32_t lcg = globalLcg().state;
    a.integrate(kShowStep);
    a.step();
    const uint32_t afterA = globalLcg().state;
    globalLcg().state = lcg;
    b.integrate(kShowStep);
    b.step();
    ASSERT_EQ(globalLcg().state, afterA) << "step " << i;
    const char* diff = firstDifference(a, b);
    ASSERT_EQ(diff, nullptr) << diff << " differ after step " << i;
  }
}

class LaneSolverTest : public ::testing::TestWithParam<BoxSolver> {
 protected:
  void SetUp() override {
    if (GetParam() == BoxSolver::Lanes8 && !boxLanes8Available())
      GTEST_SKIP() << "the processor has no AVX2";
  }
};

TEST_P(LaneSolverTest, MatchesTheReferenceBitForBitOnTheShowsDrop) {
  static BoxSimulation reference, lanes;
  TreeSkeleton tree;
  for (BoxSimulation* s : {&reference, &lanes}) {
    s->setSolver(BoxSolver::Reference);
    lcgSeed(1);
    buildShowBoxes(*s, tree);
    dropShowTree(*s);
  }
  ASSERT_EQ(firstDifference(reference, lanes), nullptr);
  lanes.setSolver(GetParam());
  expectSameSteps(reference, lanes, 200, 120);
}

TEST_P(LaneSolverTest, MatchesTheReferenceWithBoxesLeftOverFromTheLastGroup) {
  // 4 k + 3 boxes: the last ones take the one-box form inside the lane step.
  std::unique_ptr<BoxSimulation> sims[2] = {std::make_unique<BoxSimulation>(),
                                            std::make_unique<BoxSimulation>()};
  for (auto& s : sims) {
    s->setSolver(BoxSolver::Reference);
    lcgSeed(1);
    seedRandom(5);
    for (int i = 0; i < 43; ++i)
      s->addBox(Vec4(static_cast<float>(20 * randomSigned()), 40,
                     static_cast<float>(20 * randomSigned()), 0),
                Vec4(kH, kH, kH, 0));
    s->releaseAll();
  }
  sims[1]->setSolver(GetParam());
  expectSameSteps(*sims[0], *sims[1], 300, 200);
}

INSTANTIATE_TEST_SUITE_P(Widths, LaneSolverTest,
                         ::testing::Values(BoxSolver::Lanes4, BoxSolver::Lanes8),
                         [](const ::testing::TestParamInfo<BoxSolver>& info) {
                           return info.param == BoxSolver::Lanes4 ? "Lanes4" : "Lanes8";
                         });

}  // namespace
