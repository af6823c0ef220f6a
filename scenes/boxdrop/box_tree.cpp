// Growing the tree skeleton and placing the boxes on it.
//
// The random draws happen in a fixed order (the order the expressions below
// name them), so a tree and a placement depend only on the generator's state.
// Arithmetic runs in double, as the generator's values come; points and
// targets are stored as floats.
#include "scenes/boxdrop/box_tree.h"

#include <algorithm>

#include "content/random.h"
#include "scenes/boxdrop/box_physics.h"

namespace {

// In [-1, 1] and [0, 1]; both ends reachable.
double U() {
  return randomSigned();
}
double V() {
  return randomUnit();
}

double clamp01(double v) {
  return std::min(1.0, std::max(0.0, v));
}

// Truncation of a non-negative value, limited to the last of `count`. The
// limit matters where a unit value of exactly 1 would pick one past the end
// (a root or branch number, a segment of a clamped fraction).
int pick(double value, int count) {
  return std::min(static_cast<int>(value), count - 1);
}

class PointWriter {
 public:
  explicit PointWriter(Vec4* points) : points_(points) {}
  void add(const Vec4& p) { points_[count_++] = p; }
  const Vec4& last() const { return points_[count_ - 1]; }
  const Vec4& at(int i) const { return points_[i]; }
  int count() const { return count_; }

 private:
  Vec4* points_;
  int count_ = 0;
};

void growRoot(PointWriter& out, const Vec4& base, double height, double spread) {
  const double yA = base.y - 0.2 * height;
  const double sink = -0.01 * height;
  const double rz = U() * spread * 0.4;
  const double rx = U() * spread * 0.4;
  const Vec4 a(static_cast<float>(base.x + rx), static_cast<float>(yA),
               static_cast<float>(base.z + rz), base.w);
  Vec4 joints[2];
  const double fractions[2] = {0.33, 0.66};
  for (int i = 0; i < 2; ++i) {
    const double jz = U() * spread * 0.05;
    const double jx = U() * spread * 0.05;
    const double f = fractions[i];
    joints[i] = Vec4(static_cast<float>(a.x + (base.x - a.x) * f + jx),
                     static_cast<float>(yA + (base.y - yA) * f + sink),
                     static_cast<float>(a.z + (base.z - a.z) * f + jz), base.w);
  }
  for (const Vec4& p : {a, joints[0], joints[0], joints[1], joints[1], base}) out.add(p);
}

// Mostly straight up; the cube of a unit draw gives the odd strong kink.
void growTrunkStep(PointWriter& out, double height, double spread) {
  const double u = V();
  const double c = u * u * u;
  const double rz = U() * spread * c * 0.2;
  const double rx = U() * spread * c * 0.2;
  const Vec4 p = out.last();
  out.add(p);
  out.add(Vec4(static_cast<float>(p.x + rx), static_cast<float>(p.y + height),
               static_cast<float>(p.z + rz), p.w));
}

// Starts at a trunk point, mostly near the top.
void growBranch(PointWriter& out, int roots, int trunkSteps, double height, double spread) {
  const double u = V();
  const int first = 6 * roots;
  const int start = std::min(first + static_cast<int>((1.0 - u * u * u) * trunkSteps * 2),
                             first + 2 * trunkSteps - 1);
  const Vec4 a = out.at(start);
  const double rz = U() * spread * 0.5;
  const double ry = (U() + 0.75) * height * (0.3 * trunkSteps);
  const double rx = U() * spread * 0.5;
  const Vec4 tip(static_cast<float>(a.x + rx), static_cast<float>(a.y + ry),
                 static_cast<float>(a.z + rz), a.w);
  const Vec4 d(tip.x - a.x, tip.y - a.y, tip.z - a.z, tip.w - a.w);
  out.add(a);
  for (double f : {0.25, 0.5, 0.75}) {
    const double jz = U() * spread * 0.05;
    const double jy = U() * spread * 0.08;
    const double jx = U() * spread * 0.05;
    const Vec4 m(static_cast<float>(a.x + d.x * f + jx), static_cast<float>(a.y + d.y * f + jy),
                 static_cast<float>(a.z + d.z * f + jz), static_cast<float>(a.w + d.w * f));
    out.add(m);
    out.add(m);
  }
  out.add(tip);
}

// Target on segment [p, q] at fraction f, spread by (sx, sy, sz).
void holdOnSegment(BoxSimulation& sim, int box, const Vec4& p, const Vec4& q, double f, double sx,
                   double sy, double sz) {
  sim.holdBox(box, static_cast<float>(p.x + (q.x - p.x) * f + sx),
              static_cast<float>(p.y + (q.y - p.y) * f + sy),
              static_cast<float>(p.z + (q.z - p.z) * f + sz), 0.0f);
}

}  // namespace

TreeSkeleton generateTree(int roots, int trunkSteps, int branches, uint32_t seed, const Vec4& base,
                          float stepHeight, float spread) {
  TreeSkeleton tree;
  const int needed = 6 * roots + 2 * trunkSteps + 8 * branches;
  if (roots < 1 || trunkSteps < 1 || branches < 1 || needed > kTreeScratchPoints) return tree;

  seedRandom(seed);
  Vec4 scratch[kTreeScratchPoints];
  PointWriter out(scratch);
  for (int i = 0; i < roots; ++i) growRoot(out, base, stepHeight, spread);
  for (int i = 0; i < trunkSteps; ++i) growTrunkStep(out, stepHeight, spread);
  for (int i = 0; i < branches; ++i) growBranch(out, roots, trunkSteps, stepHeight, spread);

  tree.roots = roots;
  tree.trunkSteps = trunkSteps;
  tree.branches = branches;
  tree.pointCount = out.count();
  tree.points.reset(new Vec4[tree.pointCount]);
  std::copy(scratch, scratch + tree.pointCount, tree.points.get());
  return tree;
}

void placeOnTree(BoxSimulation& sim, const TreeSkeleton& tree) {
  if (tree.pointCount == 0) return;
  const Vec4* pts = tree.points.get();
  const int count = sim.boxCount();
  const double d = count / 8;
  sim.emptyPool();
  int box = 0;

  for (int i = 0; i < count / 8; ++i, ++box) {
    const double e = clamp01((U() + (1.0 - i / d)) * 0.33 + 0.33);
    const double g = V();
    const double a = U(), b = U(), c = U();
    const double o = 1.0 - e;
    const int s = pick(3.0 * o, 3);
    const int r = pick(tree.roots * g, tree.roots);
    const int p = 6 * r + 2 * s;
    const double w = 12.0 * o;
    holdOnSegment(sim, box, pts[p], pts[p + 1], 3.0 * o - s, w * c, 2.0 * w * b, w * a);
  }

  const int trunkBoxes = count / 3;
  for (int j = 0; j < trunkBoxes; ++j, ++box) {
    const double e = clamp01((V() + j / static_cast<double>(trunkBoxes)) * 0.5 - 0.05);
    const double a = U(), b = U(), c = U();
    const double t = e * tree.trunkSteps;
    const int m = pick(t, tree.trunkSteps);
    const int p = tree.firstTrunkPoint() + 2 * m;
    const double w = (1.0 - e) * 20.0;
    holdOnSegment(sim, box, pts[p], pts[p + 1], t - m, w * c, w * b, w * a);
  }

  // Counting down: the first boxes placed (e clamped to 0) sit at the bases.
  for (int k = count - trunkBoxes - count / 8; k >= 1; --k, ++box) {
    const double e = clamp01((U() + (1.0 - k / d)) * 0.33 + 0.3);
    const double g = V();
    const double a = U(), b = U(), c = U();
    const int s = pick(4.0 * e, 4);
    const int r = pick(tree.branches * g, tree.branches);
    const int p = tree.firstBranchPoint() + 8 * r + 2 * s;
    const double w = (1.0 - e) * 10.0;
    holdOnSegment(sim, box, pts[p], pts[p + 1], 4.0 * e - s, w * c, w * b, w * a);
  }
}

void translateTree(TreeSkeleton& tree, float dx, float dy, float dz, float dw) {
  for (int i = 0; i < tree.pointCount; ++i) {
    Vec4& p = tree.points[i];
    p.x += dx;
    p.y += dy;
    p.z += dz;
    p.w += dw;
  }
}
