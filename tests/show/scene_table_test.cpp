// The scene table's orders against the show's frame steps: each pass, the
// inits and the updates walk exactly these scenes in exactly this order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/scene_table.h"

namespace {

// Turns the ids of a step into the table's scene names, keeping their order, so that a failed
// comparison prints names instead of numbers.
std::vector<std::string> namesOf(SceneStep step) {
  std::vector<std::string> names;
  const SceneOrder& order = orderOf(step);
  for (int i = 0; i < order.count; ++i) names.push_back(rowOf(order.ids[i]).name);
  return names;
}

struct StepCase {
  SceneStep step;
  std::vector<std::string> scenes;
};

// Whole lists are compared, so a missing, an extra or a moved scene fails alike. The order differs
// by step: Shadow draws the torus before the box drop, Color after it.
TEST(SceneTable, EveryStepWalksItsScenesInTheShowsOrder) {
  const StepCase cases[] = {
      {SceneStep::Shadow, {"logo", "torus", "box drop", "title logo", "text overlay"}},
      {SceneStep::Depth, {"logo", "torus", "box drop", "title logo", "text overlay", "floor"}},
      {SceneStep::Velocity, {"logo", "torus", "box drop", "title logo", "text overlay"}},
      {SceneStep::Color, {"logo", "box drop", "torus", "title logo", "floor"}},
      {SceneStep::Overlay, {"text overlay", "flares 1", "flares 2"}},
      {SceneStep::Init,
       {"logo", "title logo", "torus", "box drop", "floor", "flares 1", "flares 2",
        "text overlay"}},
      {SceneStep::Update,
       {"torus", "box drop", "logo", "floor", "flares 1", "flares 2", "text overlay",
        "title logo"}},
  };
  for (const StepCase& c : cases)
    EXPECT_EQ(namesOf(c.step), c.scenes) << "step " << static_cast<int>(c.step);
}

TEST(SceneTable, PassesMapOntoTheirSteps) {
  EXPECT_EQ(stepOf(PassShadow), SceneStep::Shadow);
  EXPECT_EQ(stepOf(PassDepth), SceneStep::Depth);
  EXPECT_EQ(stepOf(PassVelocity), SceneStep::Velocity);
  EXPECT_EQ(stepOf(PassColor), SceneStep::Color);
  EXPECT_EQ(stepOf(PassOverlay), SceneStep::Overlay);
}

// Records what the walks call, by scene name.
class RecordingScene : public Scene {
 public:
  // The scenes of a test share one log, which is what makes the order between them visible; the
  // log must outlive them.
  RecordingScene(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
  // The suffix sets prepare apart from init, update and render, which log the bare name. Those
  // three look the same in the log, so the test clears it between walks.
  void prepare() override { log_->push_back(name_ + " prepared"); }
  int32_t init() override {
    log_->push_back(name_);
    // The name is logged before the result is chosen, so a failing init still appears in the log.
    return name_ == failing ? 1 : 0;
  }
  int32_t update(double, double) override {
    log_->push_back(name_);
    return 0;
  }
  int32_t render(RenderPass) override {
    log_->push_back(name_);
    return 0;
  }
  std::string failing;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(SceneTable, WalksSkipEmptySlotsAndSwitchedOffScenesAndStopAtAFailedInit) {
  std::vector<std::string> log;
  RecordingScene logo("logo", &log), torus("torus", &log), floor("floor", &log);
  SceneSet set;
  set[SceneId::Logo] = &logo;
  set[SceneId::Torus] = &torus;
  set[SceneId::Floor] = &floor;

  switchScenesAfterInit(set);  // logo and floor on, the torus waits
  EXPECT_TRUE(logo.active && logo.visible && floor.active && floor.visible);
  EXPECT_FALSE(torus.active || torus.visible);

  // Color walks logo, box drop, torus, title logo, floor. Two of these slots are empty and the
  // torus is off, which leaves logo and floor.
  renderScenes(set, PassColor);
  EXPECT_EQ(log, (std::vector<std::string>{"logo", "floor"}));
  log.clear();
  // Only active is set and visible stays 0, yet the torus is updated below: the update walk goes
  // by active.
  torus.active = 1;
  updateScenes(set, 1.0, 0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"torus", "logo", "floor"}));

  // Every scene prepares, switched on or not, before any init could draw.
  log.clear();
  prepareScenes(set);
  EXPECT_EQ(log, (std::vector<std::string>{"logo prepared", "torus prepared", "floor prepared"}));

  log.clear();
  torus.failing = "torus";
  // The torus comes before the floor in the init order, so its failure is returned and the floor's
  // init is never called.
  EXPECT_EQ(initScenes(set), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"logo", "torus"}));
}

}  // namespace
