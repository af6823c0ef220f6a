// The box simulation: construction, adding boxes, the Verlet step and its
// phases, the derived arrays and the free pool.
#include "scenes/boxdrop/box_physics.h"

#include <cmath>
#include <cstring>

#include "content/random.h"
#include "scenes/boxdrop/box_solver_lanes.h"

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "vertex arrays must be 16-byte aligned");
static_assert(8 * BoxSimulation::kCapacity <= 65536, "corner indices are 16-bit");

namespace {

constexpr float kGravityY = -19.81f;
constexpr float kHalf = BoxSimulation::kHalfSize;
constexpr float kGround = BoxSimulation::kGroundY;
constexpr int kProbesPerBox = 4;
constexpr float kContactRange = 2.5f * kHalf;  // centres closer than this push apart
constexpr float kDeepOverlap = 2.0f * kHalf;   // closer than this: a fixed strong push
constexpr float kProbeDrag = 0.85f;            // share of a push that becomes no motion
// A box whose centre is this low looks for corners in the ground ...
constexpr float kGroundCheckY = kHalf + kGround;
// ... and is pushed out once a corner is this far below it.
constexpr float kGroundPushDepth = kGround - 0.5f * kHalf;
constexpr float kGroundPushBack = 0.4f * kHalf;
constexpr float kGroundBounce = 0.75f;          // keeps an upward motion of 0.25 depth per step
constexpr float kFrictionDepth = 0.3f * kHalf;  // deeper particles slide freely
constexpr float kFriction = 0.05f;
const Vec4 kWorldMin(-980, -20, -980, 0);
const Vec4 kWorldMax(980, 800, 980, 0);
constexpr float kLowestStart = 10000.0f;
constexpr float kJitterScale = 20.0f;

// An Lcg draw as an offset in [-0.5, 0.5].
float lcgOffset() {
  return static_cast<float>(lcgNext()) / 32767.0f - 0.5f;
}

Vec4 difference(const Vec4& a, const Vec4& b) {
  return Vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}

void addTo(Vec4& a, const Vec4& d) {
  a.x += d.x;
  a.y += d.y;
  a.z += d.z;
  a.w += d.w;
}

void subtractFrom(Vec4& a, const Vec4& d) {
  a.x -= d.x;
  a.y -= d.y;
  a.z -= d.z;
  a.w -= d.w;
}

Vec4 scaled(const Vec4& a, float k) {
  return Vec4(a.x * k, a.y * k, a.z * k, a.w * k);
}

// A whole Vec4 in one register where the processor has them (SSE2, NEON),
// for the loops that treat x, y, z and w alike: the same operations per
// component as the Vec4 forms above, so the results are the same bits.
typedef float Quad __attribute__((vector_size(16)));
static_assert(sizeof(Quad) == sizeof(Vec4), "a Vec4 is four packed floats");

Quad load(const Vec4& v) {
  Quad q;
  std::memcpy(&q, &v.x, sizeof q);
  return q;
}

void store(Vec4& v, const Quad& q) {
  std::memcpy(&v.x, &q, sizeof q);
}

Quad quad(const Vec4& v) {
  return Quad{v.x, v.y, v.z, v.w};
}

// Into [lo, hi] per component; a value already inside keeps its bits.
Quad clampQuad(Quad v, const Quad& lo, const Quad& hi) {
  v = v < lo ? lo : v;
  return v > hi ? hi : v;
}

}  // namespace

BoxSimulation::BoxSimulation()
    : solver_(fastestSolver()),
      centres_(new Vec4[kCapacity]),
      targets_(new Vec4[kCapacity]),
      state_(new float[kCapacity]),
      cells_(new BoxGridNode*[kCapacity]()),
      positions_(new Vec4[kBoxCorners * kCapacity]),
      previous_(new Vec4[kBoxCorners * kCapacity]),
      cornerNormals_(new Vec4[kBoxCorners * kCapacity]),
      vertexPositions_(new Vec4[kBoxFaceVertices * kCapacity]),
      vertexNormals_(new Vec4[kBoxFaceVertices * kCapacity]),
      vertexColours_(new Vec4[kBoxFaceVertices * kCapacity]),
      faceIndices_(new uint32_t[kBoxVertices * kCapacity]),
      indices_(new uint16_t[kBoxVertices * kCapacity]),
      constraints_(new BoxConstraint[kBoxConstraints * kCapacity]()),
      restByConstraint_(new float[kBoxConstraints * kCapacity]()),
      grid_(new BoxGrid),
      poolSlots_(new int[kCapacity]),
      shuffleOrder_(new int[kCapacity]) {
  for (int b = 0; b < kCapacity; ++b) {
    state_[b] = kFreeState;
    poolSlots_[b] = b;
    for (int v = 0; v < kBoxVertices; ++v) {
      indices_[kBoxVertices * b + v] = static_cast<uint16_t>(kBoxCorners * b + kTriangleCorners[v]);
      faceIndices_[kBoxVertices * b + v] =
          static_cast<uint32_t>(kBoxFaceVertices * b + faceVertexOf(v));
    }
  }
  grid_->clearCounts();
}

// --- boxes ---

int BoxSimulation::addBox(const Vec4& centre, const Vec4& halfExtents) {
  const float m = std::fmax(std::fmax(std::fabs(halfExtents.x), std::fabs(halfExtents.y)),
                            std::fmax(std::fabs(halfExtents.z), 0.0f));
  const float jz = lcgOffset(), jy = lcgOffset(), jx = lcgOffset();
  if (boxCount_ >= kCapacity) return -1;

  const int b = boxCount_;
  const int first = particleCount_;
  cells_[b] = nullptr;
  Vec4 c = centre;
  c.z += jz * m * kJitterScale;
  c.y += jy * m * kJitterScale;
  c.x += jx * m * kJitterScale;
  for (int k = 0; k < kBoxCorners; ++k) {
    const float* s = kCornerSigns[k];
    positions_[first + k] = Vec4(c.x + s[0] * halfExtents.x, c.y + s[1] * halfExtents.y,
                                 c.z + s[2] * halfExtents.z, c.w);
    previous_[first + k] = positions_[first + k];
  }
  // A nudge of corner 0's last position: every new box starts with a spin.
  const float spinZ = lcgOffset(), spinX = lcgOffset();
  previous_[first].z = positions_[first].z - spinZ;
  previous_[first].x = positions_[first].x - spinX;
  centres_[b] = c;
  for (const auto& pair : kConstraintCorners) addConstraint(first + pair[0], first + pair[1]);
  particleCount_ += kBoxCorners;
  ++boxCount_;
  return 1;
}

void BoxSimulation::addConstraint(int first, int second) {
  if (constraintCount_ >= kBoxConstraints * kCapacity) return;
  const Vec4 d = difference(positions_[second], positions_[first]);
  const float rest = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const int c = constraintCount_++;
  constraints_[c] = BoxConstraint{first, second, rest};
  restByConstraint_[(c % kBoxConstraints) * kCapacity + c / kBoxConstraints] = rest;
}

// --- one frame ---

void BoxSimulation::integrate(float h) {
  // Gravity on y only: adding -0 leaves every value, -0 included, as it is.
  const Quad fall{-0.0f, kGravityY * (h * h), -0.0f, -0.0f};
  for (int b = 0; b < boxCount_; ++b) {
    if (!isFree(b)) continue;
    Vec4* p = &positions_[kBoxCorners * b];
    Vec4* old = &previous_[kBoxCorners * b];
    for (int k = 0; k < kBoxCorners; ++k) {
      const Quad now = load(p[k]);
      store(p[k], (now + (now - load(old[k]))) + fall);
      store(old[k], now);
    }
  }
}

void BoxSimulation::step() {
  switch (solver_) {
    case BoxSolver::Reference:
      stepReference();
      break;
    case BoxSolver::Lanes4:
      stepInLanes(4);
      break;
    case BoxSolver::Lanes8:
      stepInLanes(8);
      break;
  }
}

// The phases one after the other, each over all boxes: the plain reading of
// the step that the lane form is checked against.
void BoxSimulation::stepReference() {
  if (boxContacts_) separateBoxes();
  for (int b = 0; b < boxCount_; ++b) settleBox(b);
  for (int b = 0; b < boxCount_; ++b) groundParticles(b);
  for (int pass = 0; pass < 2; ++pass)
    for (int c = 0; c < constraintCount_; ++c) {
      const BoxConstraint& k = constraints_[c];
      solveConstraint(positions_[k.first], positions_[k.second], k.rest);
    }
  if (boxContacts_) grid_->clearCounts();
  for (int b = 0; b < boxCount_; ++b) deriveBox(b);
}

// Everything after the contacts touches one box only, so each group of boxes
// goes through all remaining phases at once while its corners are at hand.
// The grid counts are read only by the contacts, so they can be cleared
// before the first box registers again.
void BoxSimulation::stepInLanes(int lanes) {
  if (boxContacts_) {
    separateBoxes();
    grid_->clearCounts();
  }
  int b = 0;
  for (; b + lanes <= boxCount_; b += lanes) {
    for (int l = b; l < b + lanes; ++l) {
      settleBox(l);
      groundParticles(l);
    }
    if (lanes == 8)
      solveBoxesLanes8(positions_.get(), restByConstraint_.get(), kCapacity, b);
    else
      solveBoxesLanes4(positions_.get(), restByConstraint_.get(), kCapacity, b);
    for (int l = b; l < b + lanes; ++l) deriveBox(l);
  }
  for (; b < boxCount_; ++b) {
    settleBox(b);
    groundParticles(b);
    solveBoxScalar(b);
    deriveBox(b);
  }
}

void BoxSimulation::solveBoxScalar(int box) {
  Vec4* p = &positions_[kBoxCorners * box];
  const BoxConstraint* k = &constraints_[kBoxConstraints * box];
  for (int pass = 0; pass < 2; ++pass)
    for (int c = 0; c < kBoxConstraints; ++c)
      solveConstraint(p[kConstraintCorners[c][0]], p[kConstraintCorners[c][1]], k[c].rest);
}

// --- phases ---

// Four random partners per free box from the leaf it was registered in.
void BoxSimulation::separateBoxes() {
  for (int j = 0; j < boxCount_; ++j) {
    const BoxGridNode* cell = cells_[j];
    if (!isFree(j) || !cell || cell->count == 0) continue;
    for (int probe = 0; probe < kProbesPerBox; ++probe) {
      const int k = cell->entries[lcgNext() % cell->count];
      if (k != j) probePair(j, k);
    }
  }
}

void BoxSimulation::probePair(int j, int k) {
  const Vec4 d = difference(centres_[k], centres_[j]);
  const float q = ((d.x * d.x + d.y * d.y) + d.z * d.z) + d.w * d.w;
  // Two boxes with the very same centre have no direction to part along.
  if (q == 0.0f) return;
  float dist = std::sqrt(q);
  if (dist >= kContactRange) return;
  if (dist < kDeepOverlap) dist = 1.0f;
  const float f = (dist - kContactRange) / q;
  // Both boxes' motion, taken from their corner 0.
  Vec4 v = difference(positions_[kBoxCorners * j], previous_[kBoxCorners * j]);
  addTo(v, difference(positions_[kBoxCorners * k], previous_[kBoxCorners * k]));
  const float half = 0.5f * f;
  const Vec4 corr(half * d.x + 0.5f * v.x, half * d.y + 0.5f * v.y, half * d.z + 0.5f * v.z,
                  half * d.w + 0.5f * v.w);
  const Vec4 drag = scaled(corr, kProbeDrag);
  for (int c = 0; c < kBoxCorners; ++c) {
    addTo(positions_[kBoxCorners * j + c], corr);
    subtractFrom(positions_[kBoxCorners * k + c], corr);
    addTo(previous_[kBoxCorners * j + c], drag);
    subtractFrom(previous_[kBoxCorners * k + c], drag);
  }
  addTo(centres_[j], corr);
  subtractFrom(centres_[k], corr);
}

// A free box low enough is pushed out of the ground; a held box moves its
// share of the way to its target and keeps that move as its motion.
void BoxSimulation::settleBox(int box) {
  Vec4* p = &positions_[kBoxCorners * box];
  Vec4* old = &previous_[kBoxCorners * box];
  Vec4& centre = centres_[box];
  if (isFree(box)) {
    if (centre.y > kGroundCheckY) return;
    float low = kLowestStart;
    for (int k = 0; k < kBoxCorners; ++k)
      if (p[k].y < low) low = p[k].y;
    if (low >= kGroundPushDepth) return;
    const float depth = std::fabs(low - kGround);
    const float lift = depth - kGroundPushBack;
    const float oldLift = kGroundBounce * depth - kGroundPushBack;
    for (int k = 0; k < kBoxCorners; ++k) {
      p[k].y += lift;
      old[k].y += oldLift;
    }
    centre.y += lift;
    return;
  }
  const Vec4 delta = scaled(difference(targets_[box], centre), kHoldGain);
  for (int k = 0; k < kBoxCorners; ++k) {
    old[k] = p[k];
    addTo(p[k], delta);
  }
  addTo(centre, delta);
}

// Friction for free corners resting in the ground's skin, then the world box.
void BoxSimulation::groundParticles(int box) {
  if (!isFree(box)) return;
  Vec4* p = &positions_[kBoxCorners * box];
  Vec4* old = &previous_[kBoxCorners * box];
  const Quad lo = quad(kWorldMin), hi = quad(kWorldMax);
  for (int k = 0; k < kBoxCorners; ++k) {
    if (p[k].y <= kGround) {
      const float depth = std::fabs(p[k].y - kGround);
      if (depth < kFrictionDepth) {
        const float f = (depth + 1.0f) * kFriction;
        old[k].x += (p[k].x - old[k].x) * f;
        old[k].z += (p[k].z - old[k].z) * f;
        old[k].w += (p[k].w - old[k].w) * f;
      }
    }
    store(p[k], clampQuad(load(p[k]), lo, hi));
  }
}

// Centre and grid cell of a free box, then the normals and the triangles.
void BoxSimulation::deriveBox(int box) {
  const Vec4* p = &positions_[kBoxCorners * box];
  if (isFree(box)) {
    centres_[box] = Vec4((p[0].x + p[6].x) * 0.5f, (p[0].y + p[6].y) * 0.5f,
                         (p[0].z + p[6].z) * 0.5f, (p[0].w + p[6].w) * 0.5f);
    cells_[box] = boxContacts_ ? grid_->insert(centres_[box], box) : nullptr;
  }
  // Unrolled, every corner number is a constant and every corner stays in
  // a register: 56 stores of whole vectors per box, little else. The stores
  // are most of a step's time, so the faces share their corners' vertices.
  Quad corner[kBoxCorners];
#pragma GCC unroll 8
  for (int k = 0; k < kBoxCorners; ++k) corner[k] = load(p[k]);
  Vec4* normals = &cornerNormals_[kBoxCorners * box];
#pragma GCC unroll 8
  for (int k = 0; k < kBoxCorners; ++k) store(normals[k], corner[k] - corner[kOppositeCorner[k]]);
  Quad faceNormals[kBoxFaces];
#pragma GCC unroll 6
  for (int f = 0; f < kBoxFaces; ++f)
    faceNormals[f] = corner[kFaceNormalCorners[f][0]] - corner[kFaceNormalCorners[f][1]];
  Vec4* vp = &vertexPositions_[kBoxFaceVertices * box];
  Vec4* vn = &vertexNormals_[kBoxFaceVertices * box];
#pragma GCC unroll 24
  for (int v = 0; v < kBoxFaceVertices; ++v) {
    store(vp[v], corner[kFaceCorners[v / kFaceVertices][v % kFaceVertices]]);
    store(vn[v], faceNormals[v / kFaceVertices]);
  }
}

// --- holding and the free pool ---

int BoxSimulation::holdBox(int box, float x, float y, float z, float state) {
  targets_[box] = Vec4(x, y, z, 0);
  state_[box] = state;
  return box;
}

int BoxSimulation::acquireBox(float x, float y, float z, float state) {
  if (pool_.count == 0) return -1;
  const int box = *static_cast<const int*>(pool_.last());
  pool_.removeLast();
  return holdBox(box, x, y, z, state);
}

void BoxSimulation::releaseBox(int box) {
  state_[box] = kFreeState;
  pool_.append(&poolSlots_[box]);
}

void BoxSimulation::releaseAll() {
  pool_.clear();
  for (int b = 0; b < boxCount_; ++b) releaseBox(b);
}

void BoxSimulation::shufflePool() {
  const int n = boxCount_;
  int* order = shuffleOrder_.get();
  for (int i = 0; i < n; ++i) order[i] = i;
  for (int i = 0; i < n; ++i) {
    const double a = randomUnit();
    const double b = randomUnit();
    const int x = static_cast<int>(a * (n - 1));
    const int y = static_cast<int>(b * (n - 1));
    if (x != y) {
      const int t = order[x];
      order[x] = order[y];
      order[y] = t;
    }
  }
  pool_.clear();
  for (int i = 0; i < n; ++i)
    if (isFree(order[i])) pool_.append(&poolSlots_[order[i]]);
}

// --- solver choice ---

BoxSolver BoxSimulation::fastestSolver() {
  return boxLanes8Available() ? BoxSolver::Lanes8 : BoxSolver::Lanes4;
}

void BoxSimulation::setSolver(BoxSolver solver) {
  if (solver == BoxSolver::Lanes8 && !boxLanes8Available()) solver = BoxSolver::Lanes4;
  solver_ = solver;
}
