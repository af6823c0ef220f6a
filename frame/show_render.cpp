// The show's passes: the shadow, depth, velocity, colour and overlay passes
// over the scene table into the off-screen targets, then the resolve, the
// composition onto the letterboxed window and the fade. Everything they read
// comes from the stage they are handed.
//
// Nothing here allocates.
#include <GL/gl.h>

#include <initializer_list>

#include "content/frame_state.h"
#include "frame/show_hooks.h"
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

float windowWidth(const DisplayConfig& c) {
  return static_cast<float>(c.windowWidth);
}
float windowHeight(const DisplayConfig& c) {
  return static_cast<float>(c.windowHeight);
}
float targetWidth(const DisplayConfig& c) {
  return static_cast<float>(c.targetWidth);
}
float targetHeight(const DisplayConfig& c) {
  return static_cast<float>(c.targetHeight);
}

void windowView(const DisplayConfig& c) {
  setOrtho2D(c.windowWidth, c.windowHeight);
}

void shadowPass(const ShowStage& stage) {
  passBegin(FrameStage::Shadow);
  beginLightCamera(stage.frame.lightDirection);
  renderScenes(stage.scenes, PassShadow, stage.renderWatch);
  endLightCamera();
  passEnd(FrameStage::Shadow);
}

// Eye distances into blue (cleared to 1), then the screen velocities into
// red and green of the same float target.
void velocityPasses(const ShowStage& stage) {
  passBegin(FrameStage::EyeDistance);
  glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
  bindTarget(showTargets.velocityTarget);
  clearTargetColorDepth(showTargets.velocityTarget);
  glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
  renderScenes(stage.scenes, PassDepth, stage.renderWatch);
  passEnd(FrameStage::EyeDistance);
  if (stage.frame.config.postProcess) {
    passBegin(FrameStage::Velocity);
    clearTargetDepth(showTargets.velocityTarget);
    glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_TRUE);
    renderScenes(stage.scenes, PassVelocity, stage.renderWatch);
    passEnd(FrameStage::Velocity);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  unbindTarget(showTargets.velocityTarget);
}

// The background is the fog colour, so distant geometry fades into it
// seamlessly. No depth pre-pass: llvmpipe shades the lit pass's fragments
// just as often with one (it tests depth per block inside the shader), and
// the picture is the same without it, so it would only add its own cost.
void mainPasses(const ShowStage& stage) {
  passBegin(FrameStage::Color);
  glClearColor(fogColor[0], fogColor[1], fogColor[2], fogColor[3]);
  bindTarget(showTargets.mainTarget);
  clearTargetColorDepth(showTargets.mainTarget);
  glDepthFunc(GL_LEQUAL);
  gl.ActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  // The occlusion term reads the eye distances from its blue channel.
  glBindTexture(GL_TEXTURE_2D, showTargets.velocityTarget->colorTexture);
  setSpotLight(showSpotLight(stage.frame.lightPosition, stage.frame.lightDirection));
  renderScenes(stage.scenes, PassColor, stage.renderWatch);
  passEnd(FrameStage::Color);

  passBegin(FrameStage::Overlay);
  for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}) {
    gl.ActiveTexture(unit);
    glDisable(GL_TEXTURE_2D);
  }
  glDepthMask(GL_FALSE);
  renderScenes(stage.scenes, PassOverlay, stage.renderWatch);
  glDepthMask(GL_TRUE);
  passEnd(FrameStage::Overlay);
}

void freeTarget(RenderTarget** target) {
  if (!*target) return;
  destroyTarget(*target);
  delete *target;
  *target = nullptr;
}

}  // namespace

int createShowTargets(const DisplayConfig& config) {
  const auto w = static_cast<uint16_t>(config.targetWidth);
  const auto h = static_cast<uint16_t>(config.targetHeight);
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

void setupShowShading(const DisplayConfig& config) {
  setVelocityResolution(targetWidth(config), targetHeight(config));
  buildOcclusionSamples(static_cast<uint16_t>(config.targetWidth),
                        static_cast<uint16_t>(config.targetHeight));
}

// The shadow map lives on until the process ends.
void destroyShowTargets() {
  freeTarget(&showTargets.mainTarget);
  freeTarget(&showTargets.velocityTarget);
}

void beginShowFrame() {
  glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
  glClearStencil(0);
  glStencilMask(0xFF);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void endShowFrame() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

void setShowCamera(ShowStage& stage, double t, double dt) {
  const DisplayConfig& c = stage.frame.config;
  setPerspective(c.targetWidth, c.targetHeight, c.fieldOfView, kNearPlane, kFarPlane);
  Vec4 eye, aim;
  evaluateCamera(stage.camera, t, dt, &eye, &aim);
  camera.lookAt(eye, aim);
}

namespace {
// The window black before the passes: the letterbox bars stay so.
void clearWindow(const DisplayConfig& c) {
  windowView(c);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
}  // namespace

void renderShowPasses(ShowStage& stage, double t, double dt) {
  clearWindow(stage.frame.config);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  shadowPass(stage);
  setShowCamera(stage, t, dt);
  velocityPasses(stage);
  mainPasses(stage);
}

void composeShowFrame(const ShowStage& stage) {
  passBegin(FrameStage::Compose);
  const DisplayConfig& c = stage.frame.config;
  resolveTarget(showTargets.mainTarget);
  unbindTarget(showTargets.mainTarget);
  windowView(c);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (c.postProcess)
    composeFrame(windowWidth(c), windowHeight(c), targetWidth(c), targetHeight(c),
                 showTargets.velocityTarget, showTargets.mainTarget, kBloomFactor);
  else
    copyFrame(showTargets.mainTarget, windowWidth(c), windowHeight(c), targetWidth(c),
              targetHeight(c));
  if (stage.frame.fadeLevel != 0.0f)
    drawFadeQuad(stage.frame.fadeLevel, windowWidth(c), windowHeight(c));
  passEnd(FrameStage::Compose);
}

void recomposeShowFrame(const ShowStage& stage) {
  beginShowFrame();
  clearWindow(stage.frame.config);
  composeShowFrame(stage);
  endShowFrame();
}
