// The box drop: 4000 white boxes that fly together into a tree hung with
// letters flickering to the music, drop from it and pile up on the floor
// while the music splashes the floor's ripples, and are then handed to the
// tori.
//
// The simulation runs in update; render only draws the arrays it left. Most
// of the choreography is the scene's own table of typed event rows
// (kBoxDropEvents, box_drop_events.cpp), laid on the timeline by init; the
// show script drives the rest through BoxChoreography.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "base/event_rows.h"
#include "base/math.h"
#include "content/frame_state.h"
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

// --- the box drop's own events (box_drop_events.cpp) ---
struct AddSecondWord {};  // HARPOONERS joins the tree
struct DropTree {};       // everything falls, motion blur on, the letters go
enum class SplashPlace : uint8_t {
  Centre,    // the floor's centre, on loud kicks
  Circling,  // a pair of points turning about the centre, on loud snares and congas
};
struct FloorSplash {
  SplashPlace place;
};
struct ScatterBoxes {};   // the boxes let go of the tree and their pool shuffled
struct SpinTori {};       // the gathered boxes turn with their tori; ends once the scene is off
struct GatherTorus {};    // the next torus not yet full pulls its tenth of the boxes in
struct ReturnToTorus {};  // the boxes freed as the picture goes to the tori
// The words hung on the tree; each one's letters burn open with its channel.
enum class TreeWord : uint8_t { Walrus, The, Crimson, Harpooners };
constexpr int kTreeWords = 4;
struct BindWord {
  TreeWord word;  // its letters from now on follow its channel
};
using BoxDropAction = std::variant<AddSecondWord, DropTree, FloorSplash, ScatterBoxes, SpinTori,
                                   GatherTorus, ReturnToTorus, BindWord>;
using BoxDropRow = EventRow<BoxDropAction>;

// The table init lays on the timeline, in the order it is laid.
extern const BoxDropRow kBoxDropEvents[];
extern const size_t kBoxDropEventRows;

// What the box drop plays with, set by the show before init. Absent links
// leave what needs them undone.
struct BoxDropLinks {
  Timeline* timeline = nullptr;  // where init lays the events
  FrameState* frame = nullptr;   // music levels in, the motion blur switched on
  LogoScene* logo = nullptr;     // draws the letters on the tree
  FlareScene* flares = nullptr;  // a flare follows each box gathered onto a torus
  FloorScene* floor = nullptr;   // splashed by the music
  BoxTori* tori = nullptr;
};

// Draws in the depth, velocity, shadow and colour passes.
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

  // The links, kept until the next call; the letters' followers listen to
  // the frame's levels.
  void link(const BoxDropLinks& links);

  // The boxes, the tree and the settling onto it, drawn from the
  // process-wide generators (the Lcg after the torus has drawn from it).
  void prepare() override;
  // Programs, then what prepare() makes, the events and the letters. Needs
  // the logo link for the letters. 1 when a program cannot be built.
  int32_t init() override;
  // Init's settling takes a while on a slow machine: when set, `poll` is
  // asked every few steps of it, and false ends init at once with
  // kInitEnded. Null stops asking.
  static constexpr int32_t kInitEnded = 2;
  void watchSettling(bool (*poll)(void* context), void* context);
  // Simulates the frame's length: one step, or several equal ones within
  // kMaxStep for a long frame; then the letters' music bindings.
  int32_t update(double t, double dt) override;
  // How many equal steps simulate a frame of dt seconds (over kMinStep).
  static int stepsFor(double dt);
  int32_t render(RenderPass pass) override;

  // What the show script asks of the boxes.
  int32_t boxCount() const override { return simulation_.boxCount(); }
  Vec4 boxCentre(int32_t box) const override { return simulation_.boxCentre(box); }
  void releaseBox(int32_t box) override { simulation_.releaseBox(box); }
  void releaseAll() override { simulation_.releaseAll(); }
  void setBoxState(int32_t box, float state) override { simulation_.setBoxState(box, state); }
  void placeOnTree() override { ::placeOnTree(simulation_, tree_); }
  void translateTree(const Vec4& offset) override;
  // The tori fly apart into boxes again: box 400 i + j appears on torus i,
  // turning slightly about the x axis, and falls.
  void burstFromTorus(double t) override;

  // The rows of kBoxDropEvents; 1 finishes a continuous row.
  int handle(const AddSecondWord&, double t, double step);
  int handle(const DropTree&, double t, double step);
  int handle(const FloorSplash& splash, double t, double step);
  int handle(const ScatterBoxes&, double t, double step);
  int handle(const SpinTori&, double t, double step);
  int handle(const GatherTorus&, double t, double step);
  int handle(const ReturnToTorus&, double t, double step);
  int handle(const BindWord& bind, double t, double step);

  // A random point on a thick ring of radius a + b in the y-z plane.
  static Vec4 torusPoint(float a, float b);

  // For the tests and the benchmarks: what the frame left.
  const BoxSimulation& simulation() const { return simulation_; }
  const TreeSkeleton& tree() const { return tree_; }
  // On the tree until it drops, then null.
  const LetterGroup* treeLetters() const { return letters_; }
  const ValueBinding& binding(TreeWord word) const { return bindings_[static_cast<int>(word)]; }
  double currentStep() const { return currentStep_; }
  double previousStep() const { return previousStep_; }
  float splashAngle() const { return splashAngle_; }
  // Where box b rides on its torus, once gathered.
  Vec4 torusOffset(int32_t box) const { return torusOffset_[box]; }
  int32_t torusOf(int32_t box) const { return torusIndex_[box]; }

 private:
  struct Gathering {
    double start = 0;  // 0 = the current torus has not started
    int gathered = 0;  // boxes pulled onto it so far
    int perTorus = 0;
    int torus = 0;  // the one being filled
  };

  // The event rows on the timeline, the letters on the tree.
  void layEvents();
  void simulateStep(float h);
  // `steps` steps of kMaxStep, asking the settling watch every few; false
  // when it said stop.
  bool settle(int steps);
  // A torus' spin speed at show time t, radians per second.
  float spinSpeedAt(int torus, double t) const;
  void addLetters(int first, int end);
  // Twenty disturbances around (x, z).
  void splashAt(float x, float z);

  BoxDropLinks links_;
  bool prepared_ = false;  // prepare() ran to its end for the next init
  bool (*settlePoll_)(void* context) = nullptr;
  void* settleContext_ = nullptr;
  BoxSimulation simulation_;
  TreeSkeleton tree_;
  LetterGroup* letters_ = nullptr;  // hung on the tree until it drops

  double currentStep_ = 0;   // simulated step of the last update
  double previousStep_ = 0;  // and of the one before (the velocity pass's)
  float splashAngle_ = 0;    // of the rotating splash pair

  // Per box, once gathered: its place relative to its torus, the torus and
  // the flare that follows it.
  std::unique_ptr<Vec4[]> torusOffset_;
  std::unique_ptr<int32_t[]> torusIndex_;
  std::unique_ptr<int32_t[]> flareIndex_;

  float spinAngle_[kTori] = {};
  float spinSpeed_[kTori] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};  // radians per second
  float spinPhase_[kTori] = {5.2f, 1.4f, 4.2f, 4.4f, 9.0f, 1.2f, 6.7f, 0.7f, 5.0f, 3.0f};
  Gathering gathering_;

  // The letters' dissolve thresholds follow these, one per word (TreeWord order).
  LevelFollower followers_[kTreeWords];
  ValueBinding bindings_[kTreeWords];
};
