// The frame's passes walk the scene table: one frame over eight recording
// scenes calls each scene in each pass of the frame steps, in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/frame_state.h"
#include "frame/show_hooks.h"
#include "frame/show_scenes.h"
#include "tests/render/gl_context.h"

namespace {

std::vector<std::string> calls;

class RecordingScene : public Scene {
 public:
  explicit RecordingScene(const char* name) : name_(name) { active = visible = 1; }
  int32_t init() override { return 0; }
  int32_t update(double, double) override { return 0; }
  int32_t render(RenderPass pass) override {
    calls.push_back(std::to_string(pass) + " " + name_);
    return 0;
  }

 private:
  const char* name_;
};

std::vector<std::string> pass(RenderPass p, std::initializer_list<const char*> scenes) {
  std::vector<std::string> out;
  for (const char* s : scenes) out.push_back(std::to_string(p) + " " + s);
  return out;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class ShowPassesTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
    computeLight();
    fadeLevel = 0.0f;
    for (const SceneRow& row : kSceneTable) {
      scenes.emplace_back(row.name);
    }
    for (int i = 0; i < kSceneCount; ++i) showScenes.slots[i] = &scenes[i];
    calls.clear();
  }
  void TearDown() override {
    showScenes = SceneSet();
    displayConfig.postProcess = 1;
  }

  std::vector<RecordingScene> scenes;
};

const auto kShadow = pass(PassShadow, {"logo", "torus", "box drop", "title logo", "text overlay"});
const auto kDepth =
    pass(PassDepth, {"logo", "torus", "box drop", "title logo", "text overlay", "floor"});
const auto kVelocity =
    pass(PassVelocity, {"logo", "torus", "box drop", "title logo", "text overlay"});
const auto kColor = pass(PassColor, {"logo", "box drop", "torus", "title logo", "floor"});
const auto kOverlay = pass(PassOverlay, {"text overlay", "flares 1", "flares 2"});

// Depth goes into the velocity target only: the lit pass writes the main
// target's depth itself (a pre-pass there would not change its picture).
TEST_F(ShowPassesTest, OneFrameCallsEachPassesScenesInTheFrameStepsOrder) {
  displayConfig.postProcess = 1;
  renderShowPasses(1.0, 0.016);
  EXPECT_EQ(calls, join({kShadow, kDepth, kVelocity, kColor, kOverlay}));
}

TEST_F(ShowPassesTest, WithoutPostProcessingTheVelocityPassIsLeftOut) {
  displayConfig.postProcess = 0;
  renderShowPasses(1.0, 0.016);
  EXPECT_EQ(calls, join({kShadow, kDepth, kColor, kOverlay}));
}

}  // namespace
