// The logo scene in whole frames: letter groups standing on the ground at
// thresholds 0, 0.5 and near 1 (solid, burning open, almost gone), and
// groups that are hidden or taken out of the list.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>

#include "render/outline_font.h"
#include "scenes/logo/logo_scene.h"
#include "show/scene_table.h"
#include "tests/scenes/scene_gl.h"

namespace {

const Vec4 kEye(-50, 60, 300, 1);
const Vec4 kAim(-20, -5, 0, 1);
const Vec4 kSize(40, 40, 40, 0);
const char kWord[] = "BURN";
constexpr int kWords = 4;
constexpr float kWordX[kWords] = {-270, -140, -10, 120};
// The noise the letters burn by is a product of two samples around 0.5, so
// most of a letter burns by 0.5; 0.25 shows holes opening.
constexpr float kThresholds[kWords] = {0.0f, 0.25f, 0.5f, 0.97f};

// Writes the word on the ground plane from x0 on, facing +z.
void writeWord(LetterGroup* g, const char* word, float x0) {
  float x = x0;
  for (const char* c = word; *c; ++c) {
    Mat4 m;
    // addLetter lowers the letter by 0.4 of its height: its baseline then
    // stands on the ground.
    m.setTranslation(x, kSceneFloorHeight + 0.4f * kSize.y, 0);
    g->addLetter(static_cast<uint8_t>(*c), m, kSize);
    x += outlineFonts.arialPolygons.metrics[static_cast<unsigned char>(*c)].cellIncX * kSize.x;
  }
}

class LogoSceneFrames : public SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    ASSERT_EQ(logo.init(), 0);
    logo.active = logo.visible = 1;
    shotStage().scenes[SceneId::Logo] = &logo;
  }

  LetterGroup* word(int i, float thresh) {
    LetterGroup* g = logo.addLetterGroup(0);
    writeWord(g, kWord, kWordX[i]);
    for (int k = 0; k < g->count; ++k) g->thresh[k] = thresh;
    return g;
  }

  // Window rectangle around word i, from its baseline to its cap height.
  void wordBox(int i, int* x0, int* y0, int* x1, int* y1) {
    const float width = 2.9f * kSize.x;
    const float base = kSceneFloorHeight;
    ASSERT_TRUE(windowPixelOf(Vec4(kWordX[i], base + 0.72f * kSize.y, 0, 1), x0, y0));
    ASSERT_TRUE(windowPixelOf(Vec4(kWordX[i] + width, base, 0, 1), x1, y1));
  }

  LogoScene logo;
};

// Orange burning rims against the grey lit letters and the ground.
bool isGlowing(const uint8_t* p) {
  return p[0] > 140 && p[0] > p[1] + 35 && p[1] > p[2];
}

TEST_F(LogoSceneFrames, ThresholdsShowSolidBurningOpenAndAlmostGone) {
  CapturedImage ground, letters, composed;
  renderSceneFrame(kEye, kAim, 1.0, &ground, false);
  for (int i = 0; i < kWords; ++i) word(i, kThresholds[i]);
  renderSceneFrame(kEye, kAim, 1.0, &letters, false);
  renderSceneFrame(kEye, kAim, 1.0, &composed);
  writeTestPng(letters, "logo_thresholds_plain.png");
  writeTestPng(composed, "logo_thresholds.png");

  float glowShare[kWords];
  for (int i = 0; i < kWords; ++i) {
    int x0, y0, x1, y1;
    wordBox(i, &x0, &y0, &x1, &y1);
    int covered = 0, glowing = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        covered += changedPixels(letters, ground, x, y, x + 1, y + 1, 30);
        glowing += isGlowing(letters.pixel(x, y));
      }
    ASSERT_GT(covered, 800) << "word " << i << " is not in the frame";
    glowShare[i] = static_cast<float>(glowing) / covered;
  }
  // The share counts against everything the letters change, shadows and
  // dark outlines included.
  EXPECT_LT(glowShare[0], 0.01f);
  EXPECT_GT(glowShare[1], 0.03f);
  EXPECT_LT(glowShare[1], 0.3f);
  EXPECT_GT(glowShare[2], glowShare[1] + 0.2f);
  EXPECT_GE(glowShare[3], glowShare[2]);
}

TEST_F(LogoSceneFrames, HiddenAndRemovedLettersDrawNothingInAnyPass) {
  CapturedImage ground, frame;
  renderSceneFrame(kEye, kAim, 1.0, &ground);

  // A hidden letter must not reach the depth or shadow pass either: its
  // depth would cut the ground and its shadow darken it.
  LetterGroup* hidden = word(1, 0.0f);
  for (int k = 0; k < hidden->count; ++k) hidden->shown[k] = 0.0f;
  renderSceneFrame(kEye, kAim, 1.0, &frame);
  EXPECT_EQ(changedPixels(frame, ground, 0, 0, 800, 600, 0), 0);

  // Two groups, the second removed between frames while its owner keeps
  // changing it: the first is drawn exactly as when it is alone.
  for (int k = 0; k < hidden->count; ++k) hidden->shown[k] = 1.0f;
  LetterGroup* second = word(2, 0.25f);
  renderSceneFrame(kEye, kAim, 1.0, &frame);
  EXPECT_GT(changedPixels(frame, ground, 0, 0, 800, 600, 30), 3000);
  logo.removeLetterGroup(second);
  second->thresh[0] = 0.1f;
  CapturedImage afterRemoval, alone;
  renderSceneFrame(kEye, kAim, 1.0, &afterRemoval);
  logo.removeLetterGroup(hidden);
  renderSceneFrame(kEye, kAim, 1.0, &frame);
  EXPECT_EQ(changedPixels(frame, ground, 0, 0, 800, 600, 0), 0);
  LogoScene fresh;
  ASSERT_EQ(fresh.init(), 0);
  fresh.visible = 1;
  shotStage().scenes[SceneId::Logo] = &fresh;
  writeWord(fresh.addLetterGroup(0), kWord, kWordX[1]);
  renderSceneFrame(kEye, kAim, 1.0, &alone);
  EXPECT_EQ(changedPixels(afterRemoval, alone, 0, 0, 800, 600, 0), 0);
}

}  // namespace
