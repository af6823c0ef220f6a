// The box drop: 4000 white boxes that fly together into a tree hung with
// letters flickering to the music, drop from it and pile up on the floor
// while the music splashes the floor's ripples, and are then handed to the
// tori.
//
// The simulation runs in update; render only draws the arrays it left. Most
// of the choreography is the scene's own table of timeline events
// (box_drop_events.cpp), registered by init; the show script drives the rest
// through BoxChoreography.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"
#include "content/value_tracks.h"
#include "scenes/box_choreography.h"
#include "scenes/boxdrop/box_physics.h"
#include "scenes/boxdrop/box_tori.h"
#include "scenes/boxdrop/box_tree.h"
#include "scenes/scene.h"

class FlareScene;
class FloorScene;
class LogoScene;
struct LetterGroup;

class BoxDropScene : public Scene, public BoxChoreography, public TorusHandOver {
 public:
  static constexpr int kBoxes = BoxSimulation::kCapacity;
  // Longest and shortest simulated step, seconds. A longer frame runs as
  // several steps; a frame without time still gets kStepWithoutTime.
  static constexpr float kMaxStep = 0.03f;
  static constexpr float kMinStep = 0.001f;
  static constexpr float kStepWithoutTime = 0.01f;
  // Steps per second the boxes were tuned at (the hold steering and the
  // contact probes act per step): a long frame is cut into steps of about
  // this length, so a slow machine sees the same motion as a 60 fps one.
  static constexpr double kStepsPerSecond = 60;
  static constexpr int kTori = 10;
  // Boxes per second pulled onto a torus while it gathers.
  static constexpr double kGatherRate = 2000;

  BoxDropScene();

  // Programs, the boxes, the tree and the settling onto it, the events and
  // the letters. Needs `logo`. 1 when a program cannot be built.
  int32_t init() override;
  // Simulates the frame's length: one step, or several equal ones within
  // kMaxStep for a long frame; then the letters' music bindings.
  int32_t update(double t, double dt) override;
  // How many equal steps simulate a frame of dt seconds (over kMinStep).
  static int stepsFor(double dt);
  int32_t render(RenderPass pass) override;

  // What the show script asks of the boxes.
  int32_t boxCount() const override { return simulation.boxCount(); }
  Vec4 boxCentre(int32_t box) const override { return simulation.boxCentre(box); }
  void releaseBox(int32_t box) override { simulation.releaseBox(box); }
  void releaseAll() override { simulation.releaseAll(); }
  void setBoxState(int32_t box, float state) override { simulation.setBoxState(box, state); }
  void placeOnTree() override { ::placeOnTree(simulation, tree); }
  void translateTree(const Vec4& offset) override;

  // --- the timeline's handlers (box_drop_events.cpp) ---
  void addSecondWord();
  // Everything falls, motion blur on, the letters go.
  void dropTree();
  // Mode 3 splashes the floor's centre on loud drums; any other mode
  // splashes a rotating pair of points on loud channels 5 and 6.
  void floorSplash(int mode, double step);
  void scatterBoxes();
  // Twenty disturbances around (x, z).
  void splashAt(float x, float z);
  // Pulls the boxes due by now onto the torus being filled; 1 once it has
  // its tenth of them.
  int gatherTorus(double t);
  // Turns each torus' boxes about the x axis and lets their flares follow
  // and brighten; 1 once the scene is off.
  int spinTori(double t, double dt);
  // Frees the boxes and hands the picture to the tori.
  void returnToTorus();
  // The tori fly apart into boxes again: box 400 i + j appears on torus i,
  // turning slightly about the x axis, and falls.
  void burstFromTorus(double t) override;
  // A random point on a thick ring of radius a + b in the y-z plane.
  static Vec4 torusPoint(float a, float b);

  // Set by the main program: logo before init, the others after all inits.
  LogoScene* logo = nullptr;
  FlareScene* flares = nullptr;
  FloorScene* floor = nullptr;
  BoxTori* tori = nullptr;
  Scene* torusScene = nullptr;

  BoxSimulation simulation;
  TreeSkeleton tree;
  LetterGroup* letters = nullptr;  // hung on the tree until it drops

  double currentStep = 0;   // simulated step of the last update
  double previousStep = 0;  // and of the one before (the velocity pass's)
  float splashAngle = 0;    // of the rotating splash pair

  // Per box, once gathered: its place relative to its torus, the torus and
  // the flare that follows it.
  std::unique_ptr<Vec4[]> torusOffset;
  std::unique_ptr<int32_t[]> torusIndex;
  std::unique_ptr<int32_t[]> flareIndex;

  float spinAngle[kTori] = {};
  float spinSpeed[kTori] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};  // radians per second
  float spinPhase[kTori] = {5.2f, 1.4f, 4.2f, 4.4f, 9.0f, 1.2f, 6.7f, 0.7f, 5.0f, 3.0f};

  struct Gathering {
    double start = 0;  // 0 = the current torus has not started
    int gathered = 0;  // boxes pulled onto it so far
    int perTorus = 0;
    int torus = 0;  // the one being filled
  } gathering;

  // The letters' dissolve thresholds follow these channels.
  LevelFollower followerA, followerB, followerC, followerD;
  ValueBinding bindingA, bindingB, bindingC, bindingD;

 private:
  void registerEvents();
  void simulateStep(float h);
  // A torus' spin speed at show time t, radians per second.
  float spinSpeedAt(int torus, double t) const;
  void addLetters(int first, int end);
  void drawTriangles(bool lit) const;
};
