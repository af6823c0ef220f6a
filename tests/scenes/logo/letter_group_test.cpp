// Letter groups and the logo scene's list: adding letters, the threshold
// fade and taking groups out of the drawing list.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/logo/letter_group.h"
#include "scenes/logo/logo_scene.h"

namespace {

TEST(LetterGroup, AddedLetterIsSolidShownAndLoweredAlongWorldY) {
  LetterGroup g;
  Mat4 m;
  m.setRotation(0, 0, 90);  // the drop ignores the letter's own axes
  m.setTranslation(10, 20, 30);
  const Vec4 size(30, 40, 50, 0);
  EXPECT_EQ(g.addLetter('A', m, size), 0);
  EXPECT_EQ(g.addLetter('B', m, size), 1);
  EXPECT_EQ(g.count, 2);
  EXPECT_EQ(g.characters[1], 'B');
  EXPECT_EQ(g.thresh[1], 0.0f);
  EXPECT_EQ(g.shown[1], 1.0f);
  const Vec4 t = g.matrices[1].translation();
  EXPECT_FLOAT_EQ(t.x, 10);
  EXPECT_FLOAT_EQ(t.y, 20 - 0.4f * 40);
  EXPECT_FLOAT_EQ(t.z, 30);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g.startMatrices[1].m[i], g.matrices[1].m[i]);
  EXPECT_FLOAT_EQ(g.matrices[1].m[0], m.m[0]);
  const Vec4 c = g.letterCentre(1);
  EXPECT_FLOAT_EQ(c.x, 10 + 15);
  EXPECT_FLOAT_EQ(c.y, 4 + 20);
  EXPECT_FLOAT_EQ(c.z, 30 + 25);
}

struct FadeCase {
  float rate, floor, from;
  double seconds;  // of 60 Hz frames
  float expected;  // threshold afterwards
  bool fades;
};

class ThresholdCourse : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ThresholdCourse, FallsAtTheRateAndStopsAtTheFloor) {
  const FadeCase& c = GetParam();
  LogoScene scene;
  scene.active = 1;
  LetterGroup* g = scene.addLetterGroup(0);
  g->addLetter('X', Mat4(), Vec4(30, 30, 30, 30));
  g->thresh[0] = c.from;
  g->fades = c.fades;
  g->fadeRate = c.rate;
  g->fadeFloor = c.floor;
  const int frames = static_cast<int>(std::lround(c.seconds * 60));
  for (int i = 0; i < frames; ++i) scene.update(i / 60.0, 1 / 60.0);
  EXPECT_NEAR(g->thresh[0], c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Fades, ThresholdCourse,
    ::testing::Values(
        // A letter burning in from 1 at 0.35 per second is solid after 1 / 0.35 s.
        FadeCase{0.35f, 0.0f, 1.0f, 1.0, 1.0f - 0.35f, true},
        FadeCase{0.35f, 0.0f, 1.0f, 2.8, 1.0f - 0.35f * 2.8f, true},
        FadeCase{0.35f, 0.0f, 1.0f, 2.9, 0.0f, true}, FadeCase{0.35f, 0.0f, 1.0f, 10.0, 0.0f, true},
        FadeCase{1.0f, 0.25f, 1.0f, 3.0, 0.25f, true},
        // A group without its fade switch keeps its thresholds.
        FadeCase{1.0f, 0.0f, 0.7f, 3.0, 0.7f, false}));

TEST(LogoScene, InactiveSceneDoesNotFade) {
  LogoScene scene;
  LetterGroup* g = scene.addLetterGroup(0);
  g->addLetter('X', Mat4(), Vec4(30, 30, 30, 30));
  g->thresh[0] = 1.0f;
  g->fades = true;
  scene.update(1.0, 0.5);
  EXPECT_EQ(g->thresh[0], 1.0f);
}

TEST(LogoScene, RemovingAGroupLeavesTheOthersListedAndFading) {
  LogoScene scene;
  scene.active = 1;
  LetterGroup* groups[3];
  for (LetterGroup*& g : groups) {
    g = scene.addLetterGroup(0);
    g->addLetter('X', Mat4(), Vec4(30, 30, 30, 30));
    g->thresh[0] = 1.0f;
    g->fades = true;
  }
  scene.removeLetterGroup(groups[1]);
  scene.removeLetterGroup(groups[1]);  // no longer listed: nothing happens
  LetterGroup stranger;
  scene.removeLetterGroup(&stranger);
  ASSERT_EQ(scene.groups().count, 2u);
  EXPECT_EQ(scene.groups().at(0), groups[0]);
  EXPECT_EQ(scene.groups().at(1), groups[2]);

  scene.update(0.0, 0.5);
  EXPECT_FLOAT_EQ(groups[0]->thresh[0], 0.5f);
  EXPECT_FLOAT_EQ(groups[2]->thresh[0], 0.5f);
  // The removed group still exists for its owner but is left alone.
  EXPECT_EQ(groups[1]->thresh[0], 1.0f);
  groups[1]->thresh[0] = 0.3f;
  EXPECT_EQ(groups[1]->count, 1);

  LetterGroup* later = scene.addLetterGroup(0);
  EXPECT_EQ(scene.groups().last(), later);
}

}  // namespace
