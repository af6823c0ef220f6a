// The show's three targets: complete, of the right formats, bound, resolved
// and released as the frame expects.
#include <gtest/gtest.h>

#include "render/frame_capture.h"
#include "render/gl_entry_points.h"
#include "render/render_target.h"
#include "tests/render/gl_context.h"

namespace {

// Asks GL itself about the show's targets and compares the answers with what the rest of the frame
// relies on. The fixture opens the shared targets before each test, and the tests then read sizes,
// formats, sample counts and pixels from them. Bindings are shared GL state, so tests that bind a
// framebuffer by hand put 0 back. The last two tests work on objects of their own, so that the
// show's targets stay whole.
class RenderTargetTest : public GlTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since opening the targets needs its GL context. A failed ASSERT
    // in SetUp keeps the test body from running.
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
  }
};

// Starts at -1, which is no framebuffer name, while 0 would read as the window's own framebuffer.
GLint framebufferBinding(GLenum which) {
  GLint name = -1;
  glGetIntegerv(which, &name);
  return name;
}

// Reads a property of level 0. The texture stays bound to the active unit afterwards.
GLint textureLevelParameter(uint32_t texture, GLenum parameter) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
  return value;
}

TEST_F(RenderTargetTest, AllThreeAreCompleteWithTheirFormats) {
  for (const RenderTarget* target :
       {showTargets.mainTarget, showTargets.velocityTarget, showTargets.shadowTarget}) {
    // The status query answers for the bound framebuffer, so each one is bound in turn. The main
    // target has a second framebuffer for the resolve, which is checked on its own below.
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->drawFramebuffer);
    EXPECT_EQ(gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  }
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, showTargets.mainTarget->resolveFramebuffer);
  EXPECT_EQ(gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  EXPECT_EQ(showTargets.mainTarget->width, 800u);
  EXPECT_EQ(showTargets.mainTarget->height, 450u);
  EXPECT_EQ(showTargets.shadowTarget->width, 2048u);
  EXPECT_EQ(showTargets.shadowTarget->height, 2048u);
  // Float channels are needed because velocities can be negative and eye distances far exceed 1;
  // an 8-bit format would clamp both.
  EXPECT_EQ(
      textureLevelParameter(showTargets.velocityTarget->colorTexture, GL_TEXTURE_INTERNAL_FORMAT),
      GL_RGBA32F_ARB);
  // The shadow target's `colorTexture` holds depth, not colour.
  EXPECT_EQ(
      textureLevelParameter(showTargets.shadowTarget->colorTexture, GL_TEXTURE_INTERNAL_FORMAT),
      GL_DEPTH_COMPONENT16);
  EXPECT_EQ(textureLevelParameter(showTargets.mainTarget->colorTexture, GL_TEXTURE_INTERNAL_FORMAT),
            GL_RGBA8);
  for (const RenderTarget* target :
       {showTargets.mainTarget, showTargets.velocityTarget, showTargets.shadowTarget})
    EXPECT_EQ(target->stencilBuffer, 0u);
}

// GL may give a multisampled buffer more samples than were asked for, so the number is read back
// from the buffers. Colour and depth must agree for the framebuffer to be complete.
TEST_F(RenderTargetTest, MainTargetReadsBackExactlyFourSamples) {
  for (uint32_t buffer :
       {showTargets.mainTarget->colorBuffer, showTargets.mainTarget->depthBuffer}) {
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer);
    GLint samples = 0;
    gl.GetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_EQ(samples, 4);
  }
  gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
}

TEST_F(RenderTargetTest, ResolveFillsTheColourTextureAndOnlyTouchesMultisampledTargets) {
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  bindTarget(showTargets.mainTarget);
  clearTargetColorDepth(showTargets.mainTarget);
  // The capture below reads the texture, while the clear went to the multisampled buffer. Without
  // this resolve the clear colour would not reach the texture.
  resolveTarget(showTargets.mainTarget);
  unbindTarget(showTargets.mainTarget);
  CapturedImage image;
  captureTargetTexture(*showTargets.mainTarget, &image);
  // Pixels on the diagonal, up to the last row, 449. The clear colour gives 0.25 * 255 = 63.75,
  // 127.5 and 191.25, so one step of rounding is allowed.
  for (int xy : {0, 200, 449}) {
    const uint8_t* p = image.pixel(xy, xy);
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 191, 1);
  }

  for (const RenderTarget* target : {showTargets.velocityTarget, showTargets.shadowTarget}) {
    // With the main target bound, a stray bind to 0 inside the resolve would change the bindings
    // and be noticed.
    bindTarget(showTargets.mainTarget);
    const GLint draw = framebufferBinding(GL_DRAW_FRAMEBUFFER_BINDING_EXT);
    const GLint read = framebufferBinding(GL_READ_FRAMEBUFFER_BINDING_EXT);
    EXPECT_TRUE(resolveTarget(target));
    EXPECT_EQ(framebufferBinding(GL_DRAW_FRAMEBUFFER_BINDING_EXT), draw);
    EXPECT_EQ(framebufferBinding(GL_READ_FRAMEBUFFER_BINDING_EXT), read);
    unbindTarget(showTargets.mainTarget);
  }
}

TEST_F(RenderTargetTest, IncompleteFramebufferIsReportedOnStandardOutput) {
  GLuint empty = 0;
  gl.GenFramebuffersEXT(1, &empty);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, empty);
  ::testing::internal::CaptureStdout();
  // The result is kept and checked later, so that the capture is ended and the framebuffer unbound
  // first.
  const bool complete = checkFramebuffer();
  // Text still in the C library's buffer would otherwise miss the capture.
  std::fflush(stdout);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  EXPECT_FALSE(complete);
  EXPECT_EQ(printed, "FBO ERROR : " +
                         std::to_string(GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT) + "\n");
}

TEST_F(RenderTargetTest, DestroyReleasesNamesButKeepsTextures) {
  RenderTarget* target = createMultisampleTarget(64, 32);
  ASSERT_NE(target, nullptr);
  // The names are copied first, because destroyTarget sets the fields to 0.
  const uint32_t texture = target->colorTexture;
  const uint32_t framebuffer = target->drawFramebuffer;
  destroyTarget(target);
  EXPECT_EQ(target->drawFramebuffer, 0u);
  EXPECT_EQ(target->resolveFramebuffer, 0u);
  EXPECT_EQ(target->colorBuffer, 0u);
  EXPECT_EQ(target->depthBuffer, 0u);
  EXPECT_EQ(target->colorTexture, 0u);
  EXPECT_FALSE(gl.IsFramebufferEXT(framebuffer));
  EXPECT_TRUE(glIsTexture(texture));
  // destroyTarget leaves the struct itself allocated, so the caller still has to delete it.
  delete target;
}

}  // namespace
