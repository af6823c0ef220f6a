// The box simulation behind the box-drop scene: up to 4000 boxes, each eight
// corner particles held together by 28 distance constraints, moved by Verlet
// integration with gravity, pushed out of the ground, slowed by ground
// friction, clamped to the world, kept apart by random probes into a fixed
// grid, or held and steered towards a target point. After every step it
// rewrites the arrays the scene draws.
//
// It is a visual effect, not an exact solver: the constants (the softness of
// dividing by the squared length, the push thresholds, four probes per box)
// are what give the boxes their springy look.
//
// Every array is allocated once, at full capacity, by the constructor; a step
// allocates nothing. Only the free pool's list nodes come and go, when boxes
// are acquired and released. All vectors are Vec4 with w = 0, tightly packed
// (stride 16), so they go to OpenGL as they are. One frame is
// integrate(h) followed by step().
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"
#include "base/ptr_list.h"
#include "scenes/boxdrop/box_grid.h"
#include "scenes/boxdrop/box_layout.h"

struct BoxConstraint {
  int32_t first;
  int32_t second;
  float rest;  // length at creation
};

// Which form of the constraint solver step() runs. All of them give the same
// result bit for bit; the wider ones run several boxes side by side.
enum class BoxSolver : uint8_t {
  Reference,  // one box after another, each phase over all boxes in turn
  Lanes4,     // four boxes at a time (SSE2 on x86)
  Lanes8,     // eight boxes at a time (AVX2, where the processor has it)
};

class BoxSimulation {
 public:
  static constexpr int kCapacity = 4000;
  static constexpr float kFreeState = -1.0f;
  static constexpr float kHalfSize = 3.0f;  // the half edge all contact tests use
  static constexpr float kGroundY = -20.0f;
  static constexpr float kHoldGain = 0.15f;  // share of the remaining way per step

  BoxSimulation();
  BoxSimulation(const BoxSimulation&) = delete;
  BoxSimulation& operator=(const BoxSimulation&) = delete;

  // Moves the centre by up to 10 of its largest half extents along each
  // axis and gives the box a small spin. 1, or -1 when the capacity is reached (the Lcg still
  // advances).
  int addBox(const Vec4& centre, const Vec4& halfExtents);
  // Verlet step of every free particle, no damping.
  void integrate(float h);
  // Contacts, holds, ground, constraints, then the derived arrays.
  void step();

  int holdBox(int box, float x, float y, float z, float state);
  // The box at the pool's tail, now held; -1 when the pool is empty.
  int acquireBox(float x, float y, float z, float state);
  void releaseBox(int box);
  // Takes every box off the pool without changing any state.
  void emptyPool() { pool_.clear(); }
  // Frees every box; the pool then lists all boxes in index order.
  void releaseAll();
  // The pool rebuilt from the free boxes in a random order.
  void shufflePool();
  // Holds (or frees) without touching the pool.
  void setBoxState(int box, float state) { state_[box] = state; }
  bool isHeld(int box) const { return state_[box] != kFreeState; }
  float boxState(int box) const { return state_[box]; }
  Vec4 boxCentre(int box) const { return centres_[box]; }
  int boxCount() const { return boxCount_; }
  int constraintCount() const { return constraintCount_; }
  int poolSize() const { return static_cast<int>(pool_.count); }

  BoxSolver solver() const { return solver_; }
  // The fastest form the processor runs unless a test picks another; a form
  // the processor lacks falls back to the next narrower one.
  void setSolver(BoxSolver solver);
  static BoxSolver fastestSolver();

  // Corner k of box b is particle 8b + k (box_layout.h numbers the
  // corners). Writable for callers that place boxes directly (a burst from
  // the tori moves corners and centres).
  Vec4* positions() { return positions_.get(); }
  const Vec4* positions() const { return positions_.get(); }
  Vec4* previousPositions() { return previous_.get(); }
  const Vec4* previousPositions() const { return previous_.get(); }
  void setBoxCentre(int box, const Vec4& centre) { centres_[box] = centre; }
  const Vec4* boxTargets() const { return targets_.get(); }
  // Corner k minus its opposite corner, per particle.
  const Vec4* cornerNormals() const { return cornerNormals_.get(); }
  // The drawn vertices, 24 per box (four per face, box_layout.h), with the
  // faces' unnormalised normals; faceIndices() makes them triangles.
  const Vec4* vertexPositions() const { return vertexPositions_.get(); }
  const Vec4* vertexNormals() const { return vertexNormals_.get(); }
  // Written by the scene; zero until then.
  Vec4* vertexColours() { return vertexColours_.get(); }
  const Vec4* vertexColours() const { return vertexColours_.get(); }
  // 36 indices per box slot into the drawn vertices, for all slots: the same
  // triangles, corner for corner, as indices() makes of the particles.
  const uint32_t* faceIndices() const { return faceIndices_.get(); }
  // 36 indices per box slot into the particle arrays, for all slots.
  const uint16_t* indices() const { return indices_.get(); }
  const BoxConstraint* constraints() const { return constraints_.get(); }
  const BoxGridNode* boxCell(int box) const { return cells_[box]; }
  const BoxGrid& grid() const { return *grid_; }

 private:
  bool isFree(int box) const { return state_[box] == kFreeState; }
  void addConstraint(int first, int second);

  void separateBoxes();
  void probePair(int j, int k);
  void settleBox(int box);
  void groundParticles(int box);
  void solveBoxScalar(int box);
  void deriveBox(int box);

  void stepReference();
  void stepInLanes(int lanes);

  int boxCount_ = 0;
  int particleCount_ = 0;
  int constraintCount_ = 0;
  bool boxContacts_ = true;
  BoxSolver solver_;

  std::unique_ptr<Vec4[]> centres_;
  std::unique_ptr<Vec4[]> targets_;
  std::unique_ptr<float[]> state_;
  std::unique_ptr<BoxGridNode*[]> cells_;
  std::unique_ptr<Vec4[]> positions_;
  std::unique_ptr<Vec4[]> previous_;
  std::unique_ptr<Vec4[]> cornerNormals_;
  std::unique_ptr<Vec4[]> vertexPositions_;
  std::unique_ptr<Vec4[]> vertexNormals_;
  std::unique_ptr<Vec4[]> vertexColours_;
  std::unique_ptr<uint32_t[]> faceIndices_;
  std::unique_ptr<uint16_t[]> indices_;
  std::unique_ptr<BoxConstraint[]> constraints_;
  // The rest lengths again, constraint-major (rest of constraint c of box b
  // at c * kCapacity + b), so that the solver loads several boxes' at once.
  std::unique_ptr<float[]> restByConstraint_;
  std::unique_ptr<BoxGrid> grid_;
  // Box indices as pointers into poolSlots_ (an index itself could be 0,
  // which the list would not tell from "none").
  PtrList pool_;
  std::unique_ptr<int[]> poolSlots_;
  std::unique_ptr<int[]> shuffleOrder_;  // scratch of shufflePool
};
