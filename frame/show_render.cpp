// The show's frame: the shadow, depth, velocity, colour and overlay passes
// over the scene list into the off-screen targets, then the resolve, the
// composition onto the letterboxed window and the fade.
//
// Scenes always draw the state of the previous frame: their updates run
// after the passes. Nothing here allocates.
#include <GL/gl.h>

#include <initializer_list>

#include "content/frame_state.h"
#include "frame/show_hooks.h"
#include "frame/show_scenes.h"
#include "platform/message_box.h"
#include "render/camera.h"
#include "render/composition.h"
#include "render/gl_entry_points.h"
#include "render/lighting.h"
#include "render/pass_probe.h"
#include "render/pass_programs.h"
#include "render/render_target.h"
#include "render/spot_light.h"

namespace {

const char kOffscreenFailure[] = "Failed to create offscreen buffers, a driver update might help";
const char kShadowFailure[] = "Failed to create shadowmap buffers, a driver update might help";

constexpr float kShadowMapSize = 2048.0f;
constexpr float kNearPlane = 2.0f;
constexpr float kFarPlane = 3600.0f;
constexpr float kBloomFactor = 3.0f;

float windowWidth() {
  return static_cast<float>(displayConfig.windowWidth);
}
float windowHeight() {
  return static_cast<float>(displayConfig.windowHeight);
}
float targetWidth() {
  return static_cast<float>(displayConfig.targetWidth);
}
float targetHeight() {
  return static_cast<float>(displayConfig.targetHeight);
}

void windowView() {
  setOrtho2D(displayConfig.windowWidth, displayConfig.windowHeight);
}

void shadowPass() {
  passBegin(FrameStage::Shadow);
  beginLightCamera(lightDirection);
  renderScenes(showScenes, PassShadow);
  endLightCamera();
  passEnd(FrameStage::Shadow);
}

void sceneCamera(double t, double dt) {
  setPerspective(displayConfig.targetWidth, displayConfig.targetHeight, displayConfig.fieldOfView,
                 kNearPlane, kFarPlane);
  Vec4 eye, aim;
  evaluateShowCamera(t, dt, &eye, &aim);
  camera.lookAt(eye, aim);
}

// Eye distances into blue (cleared to 1), then the screen velocities into
// red and green of the same float target.
void velocityPasses() {
  passBegin(FrameStage::EyeDistance);
  glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
  bindTarget(showTargets.velocityTarget);
  clearTargetColorDepth(showTargets.velocityTarget);
  glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
  renderScenes(showScenes, PassDepth);
  passEnd(FrameStage::EyeDistance);
  if (displayConfig.postProcess) {
    passBegin(FrameStage::Velocity);
    clearTargetDepth(showTargets.velocityTarget);
    glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_TRUE);
    renderScenes(showScenes, PassVelocity);
    passEnd(FrameStage::Velocity);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  unbindTarget(showTargets.velocityTarget);
}

// The background is the fog colour, so distant geometry fades into it
// seamlessly. No depth pre-pass: llvmpipe shades the lit pass's fragments
// just as often with one (it tests depth per block inside the shader), and
// the picture is the same without it, so it would only add its own cost.
void mainPasses() {
  passBegin(FrameStage::Color);
  glClearColor(fogColor[0], fogColor[1], fogColor[2], fogColor[3]);
  bindTarget(showTargets.mainTarget);
  clearTargetColorDepth(showTargets.mainTarget);
  glDepthFunc(GL_LEQUAL);
  gl.ActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  // The occlusion term reads the eye distances from its blue channel.
  glBindTexture(GL_TEXTURE_2D, showTargets.velocityTarget->colorTexture);
  setSpotLight(showSpotLight(lightPosition, lightDirection));
  renderScenes(showScenes, PassColor);
  passEnd(FrameStage::Color);

  passBegin(FrameStage::Overlay);
  for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}) {
    gl.ActiveTexture(unit);
    glDisable(GL_TEXTURE_2D);
  }
  glDepthMask(GL_FALSE);
  renderScenes(showScenes, PassOverlay);
  glDepthMask(GL_TRUE);
  passEnd(FrameStage::Overlay);
}

void composeOntoWindow() {
  passBegin(FrameStage::Compose);
  resolveTarget(showTargets.mainTarget);
  unbindTarget(showTargets.mainTarget);
  windowView();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (displayConfig.postProcess)
    composeFrame(windowWidth(), windowHeight(), targetWidth(), targetHeight(),
                 showTargets.velocityTarget, showTargets.mainTarget, kBloomFactor);
  else
    copyFrame(showTargets.mainTarget, windowWidth(), windowHeight(), targetWidth(), targetHeight());
  if (fadeLevel != 0.0f) drawFadeQuad(fadeLevel, windowWidth(), windowHeight());
  passEnd(FrameStage::Compose);
}

// After the passes: the levels the updates read, then the updates.
void advanceScenes(double t, double dt) {
  sampleShowLevels();
  updateShowScenes(t, dt);
}

class ShowRenderer : public FrameRenderer {
 public:
  void beginFrame() override {
    glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  void drawFrame(double t, double dt) override {
    renderShowPasses(t, dt);
    advanceScenes(t, dt);
    composeOntoWindow();
  }

  void endFrame() override {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }
};

void freeTarget(RenderTarget** target) {
  if (!*target) return;
  destroyTarget(*target);
  delete *target;
  *target = nullptr;
}

}  // namespace

int createShowTargets() {
  const auto w = static_cast<uint16_t>(displayConfig.targetWidth);
  const auto h = static_cast<uint16_t>(displayConfig.targetHeight);
  // Both are attempted before either failure is reported.
  showTargets.mainTarget = createMultisampleTarget(w, h);
  showTargets.velocityTarget = createFloatTarget(w, h, false, false);
  if (!showTargets.mainTarget || !showTargets.velocityTarget) {
    showErrorBox("ERROR", kOffscreenFailure);
    return 1;
  }
  const auto shadowSize = static_cast<uint16_t>(kShadowMapSize);
  showTargets.shadowTarget = createShadowTarget(shadowSize, shadowSize);
  if (!showTargets.shadowTarget) {
    showErrorBox("ERROR", kShadowFailure);
    return 1;
  }
  lightCamera.shadowTarget = showTargets.shadowTarget;
  return 0;
}

void setupShowShading() {
  setVelocityResolution(targetWidth(), targetHeight());
  buildOcclusionSamples(static_cast<uint16_t>(displayConfig.targetWidth),
                        static_cast<uint16_t>(displayConfig.targetHeight));
}

// The shadow map lives on until the process ends.
void destroyShowTargets() {
  freeTarget(&showTargets.mainTarget);
  freeTarget(&showTargets.velocityTarget);
}

void renderShowPasses(double t, double dt) {
  windowView();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  shadowPass();
  sceneCamera(t, dt);
  velocityPasses();
  mainPasses();
}

void advanceShowScenes(double t, double dt) {
  advanceScenes(t, dt);
}

void composeShowFrame() {
  composeOntoWindow();
}

void advanceShowFrame(double t, double dt) {
  // The camera keeps last frame's matrices for the velocity pass, so its
  // set-up runs even where nothing is drawn.
  sceneCamera(t, dt);
  advanceScenes(t, dt);
}

FrameRenderer& showFrameRenderer() {
  static ShowRenderer renderer;
  return renderer;
}
