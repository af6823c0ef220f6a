// The box-drop scene: start-up, the frame's step and drawing the boxes.
#include "scenes/boxdrop/box_drop_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "content/random.h"
#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "render/gl_state.h"
#include "render/pass_programs.h"
#include "render/spot_light.h"
#include "scenes/boxdrop/box_drawing.h"
#include "scenes/music_cues.h"

namespace {

constexpr uint32_t kTreeSeed = 14676;
constexpr int kTreeRoots = 4, kTreeTrunkSteps = 20, kTreeBranches = 8;
constexpr float kTreeStepHeight = 15, kTreeSpread = 380;
const Vec4 kBoxHalfExtents(3, 3, 3, 0);
const Vec4 kBoxColour(1, 1, 1, 0);

// White boxes with a moderate highlight.
const Material kBoxMaterial{Vec4(1, 1, 1, 1), Vec4(0.45f, 0.45f, 0.45f, 1), Vec4(1, 1, 1, 1),
                            32.0f};

}  // namespace

// Followers and bindings stand in TreeWord order, so bindings_[w] listens through word w's
// follower. Each binding is given the address of a follower inside this object, so the scene must
// stay where it was built.
BoxDropScene::BoxDropScene()
    : torusOffset_(new Vec4[kBoxes]),
      torusIndex_(new int32_t[kBoxes]()),
      flareIndex_(new int32_t[kBoxes]()),
      followers_{cues::levelFollower(cues::kWalrusFollower),
                 cues::levelFollower(cues::kTheFollower),
                 cues::levelFollower(cues::kCrimsonFollower),
                 cues::levelFollower(cues::kHarpoonersFollower)},
      bindings_{ValueBinding(&followers_[0]), ValueBinding(&followers_[1]),
                ValueBinding(&followers_[2]), ValueBinding(&followers_[3])} {}

int32_t BoxDropScene::init() {
  if (buildColoredProgram() != 0 || buildEarlyZProgram() != 0 || buildDoNothingProgram() != 0 ||
      buildToVelocityProgram() != 0)
    return 1;
  // A prepare() made ahead of time is used up here: the flag is cleared below, so it serves a
  // single init.
  if (!prepared_) prepare();
  if (!prepared_) return kInitEnded;  // the settling watch ended it
  prepared_ = false;
  layEvents();
  return 0;
}

void BoxDropScene::prepare() {
  letters_ = nullptr;
  for (int i = 0; i < kBoxes; ++i) {
    // Separate initialisers run left to right, which fixes the order of the draws. C++ leaves the
    // order open for calls written inside the Vec4 arguments, and the boxes' places would then
    // depend on the compiler.
    const double r1 = randomSigned(), r2 = randomSigned(), r3 = randomSigned();
    simulation_.addBox(Vec4(static_cast<float>(400 * r3), static_cast<float>(500 + 40 * r2),
                            static_cast<float>(400 * r1), 0),
                       kBoxHalfExtents);
    for (int v = 0; v < kBoxFaceVertices; ++v)
      simulation_.vertexColours()[kBoxFaceVertices * i + v] = kBoxColour;
  }
  tree_ = generateTree(kTreeRoots, kTreeTrunkSteps, kTreeBranches, kTreeSeed, Vec4(0, 0, 0, 0),
                       kTreeStepHeight, kTreeSpread);

  // The boxes fall for a while, then start flying into the tree; the show
  // opens with them on their way. The settling is counted in steps, each
  // as long as the limit allows.
  if (!settle(100)) return;
  placeOnTree();
  if (!settle(40)) return;
  prepared_ = true;
}

void BoxDropScene::watchSettling(bool (*poll)(void* context), void* context) {
  settlePoll_ = poll;
  settleContext_ = context;
}

// The watch is asked before steps 0, 10, 20 and so on: ten times for settle(100), four times for
// settle(40). A stop leaves prepared_ false, which init turns into kInitEnded.
bool BoxDropScene::settle(int steps) {
  constexpr int kStepsBetweenPolls = 10;
  for (int i = 0; i < steps; ++i) {
    if (settlePoll_ && i % kStepsBetweenPolls == 0 && !settlePoll_(settleContext_)) return false;
    simulateStep(kMaxStep);
  }
  return true;
}

int BoxDropScene::stepsFor(double dt) {
  if (dt <= kMaxStep) return 1;
  // For dt = 0.1, within is 4 and tuned is 6, so the frame runs as six steps of about 0.0167 s.
  // Taking the larger count keeps each step inside kMaxStep even if the tuned rate is lowered.
  const int within = static_cast<int>(std::ceil(dt / kMaxStep));
  const int tuned = static_cast<int>(std::lround(dt * kStepsPerSecond));
  return std::max(within, tuned);
}

int32_t BoxDropScene::update(double t, double dt) {
  if (!active || simulation_.boxCount() == 0) return 0;
  float h = static_cast<float>(dt);
  int steps = 1;
  // A frame shorter than 1 ms still moves the boxes on by a full 0.01 s, so the simulation does
  // not stand still when show time does.
  if (dt < kMinStep) {
    h = kStepWithoutTime;
  } else if (dt > kMaxStep) {
    steps = stepsFor(dt);
    h = static_cast<float>(dt / steps);
  }
  for (int i = 0; i < steps; ++i) simulateStep(h);
  for (ValueBinding& b : bindings_) b.apply(t, h);
  return 0;
}

void BoxDropScene::simulateStep(float h) {
  // Shifted on every step, so after a long frame this is the length of the last step but one
  // within that frame, not of the frame before.
  previousStep_ = currentStep_;
  currentStep_ = h;
  simulation_.integrate(h);
  simulation_.step();
}

// The leading :: picks the free function; the bare name would find this method instead.
void BoxDropScene::translateTree(const Vec4& offset) {
  ::translateTree(tree_, offset.x, offset.y, offset.z, offset.w);
}

int32_t BoxDropScene::render(RenderPass pass) {
  // The velocity pass takes unit 0 for the last positions, the colour pass
  // unit 1 for the shadow map.
  const FoundTextureUnits units;
  setMaterial(kBoxMaterial);
  // The cases leave by break and not by return, so that units.restore() runs after every pass.
  switch (pass) {
    case PassDepth:
      glDisable(GL_NORMALIZE);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CCW);
      useEarlyZProgram();
      drawBoxShapes(simulation_);
      useNoProgram();
      break;
    case PassVelocity:
      // The shader stretches each box back along its motion.
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      useToVelocityProgram(previousStep_, camera.previousView);
      gl.ActiveTexture(GL_TEXTURE0);
      drawMovingBoxes(simulation_);
      useNoProgram();
      glDisable(GL_BLEND);
      glCullFace(GL_BACK);
      break;
    case PassShadow:
      useNoProgram();
      // Only faces turned away from the light enter the shadow map, which helps to keep lit faces
      // from shadowing themselves. The next line puts back-face culling in place again.
      glCullFace(GL_FRONT);
      drawBoxShapes(simulation_);
      glCullFace(GL_BACK);
      break;
    case PassColor:
      glDisable(GL_NORMALIZE);
      useColoredProgram();
      drawLitBoxes(simulation_);
      resetShadowUnit();
      break;
    case PassOverlay:
      break;
  }
  units.restore();
  return 0;
}
