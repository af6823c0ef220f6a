// The window, its context and the procedure-address query under a real X
// server (the test command's Xvfb with an 800x600 screen).
#include <gtest/gtest.h>

#include "platform/gl_procs.h"
#include "platform/gl_window.h"
#include "render/gl_entry_points.h"

TEST(GlWindow, FullScreenWindowGivesCurrentContextAndAllEntryPoints) {
  EXPECT_EQ(platformGlProcAddress("glUseProgram"), nullptr) << "no context is current yet";
  ASSERT_TRUE(createGlWindow("Vantobel", 800, 600, true));
  EXPECT_TRUE(glWindowIsFullscreen());
  int w = 0, h = 0;
  glWindowSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  EXPECT_TRUE(loadGlEntryPoints());
  EXPECT_NE(gl.BlitFramebufferEXT, nullptr);
  EXPECT_NE(gl.UniformMatrix4fv, nullptr);

  // The GL library hands out stubs for any gl* name; ours must not.
  EXPECT_EQ(platformGlProcAddress("glNoSuchFunctionEXT"), nullptr);
  EXPECT_EQ(platformGlProcAddress("glNoSuchFunctionARB"), nullptr);
  EXPECT_EQ(platformGlProcAddress(nullptr), nullptr);

  killGlWindow();
  EXPECT_EQ(platformGlProcAddress("glUseProgram"), nullptr);
  killGlWindow();  // twice is harmless
}
