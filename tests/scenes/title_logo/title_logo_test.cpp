// The title letters' flight: beside their tori, the four-second glide into
// the row, and staying there.
#include <gtest/gtest.h>

#include <cmath>

#include "base/timeline.h"
#include "scenes/title_logo/title_logo_scene.h"

namespace {

// The float is widened to double before the addition, so the sum lies about 1.7e-8 above 104.22,
// not exactly on it.
constexpr double kSwitch = static_cast<double>(-0.58f) + 104.8;

class TitleLogoFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kTitleLetters; ++i) {
      model[i].setTranslation(300.0f - 60.0f * i, 170, 0);
      // Each torus gets its own angle and radius, so a letter placed by the wrong torus misses its
      // expected position.
      angle[i] = Vec4(30.0f * i + 10.0f, 0, 0, 0);
      rad[i] = 80.0f + i;
    }
    // The scene reads these arrays through the anchors, so a test that changes angle later moves
    // the tori it follows.
    scene.link(TitleLogoLinks{&timeline, TorusAnchors{model, angle, rad}});
    scene.setupLetterPaths();
    scene.active = 1;
  }

  void frame(double t) {
    // The timeline runs first, so whatever it fires at t is in place when the scene updates.
    timeline.run(t, 0.01);
    scene.update(t, 0.01);
  }

  // Beside torus i: 25 along x, rad + 36 along the spin-turned z axis.
  Vec4 besideTorus(int i) const {
    // Torus 0, at 10 degrees with r = 116, gives about (325, 149.9, 114.2).
    const double a = angle[i].x * 3.14159265358979 / 180.0;
    const float r = rad[i] + 36.0f;
    const Vec4 t = model[i].translation();
    return Vec4(t.x + 25.0f, t.y - r * static_cast<float>(std::sin(a)),
                t.z + r * static_cast<float>(std::cos(a)), 0);
  }

  // Letter 0 stands at x = 300 and letter 5 at 0, 70 above the tori's centres.
  static Vec4 inRow(int i) { return Vec4(300.0f - 60.0f * i, 240, 0, 0); }

  void expectAt(int i, const Vec4& p, float tolerance) const {
    const Vec4 at = scene.letterMatrix(i).translation();
    EXPECT_NEAR(at.x, p.x, tolerance) << "letter " << i;
    EXPECT_NEAR(at.y, p.y, tolerance) << "letter " << i;
    EXPECT_NEAR(at.z, p.z, tolerance) << "letter " << i;
  }

  Mat4 model[kTitleLetters];
  Vec4 angle[kTitleLetters];
  float rad[kTitleLetters];
  Timeline timeline;
  TitleLogoScene scene;
};

TEST_F(TitleLogoFlight, LettersRideBesideTheirToriFacingBack) {
  frame(90.0);
  for (int i = 0; i < kTitleLetters; ++i) {
    expectAt(i, besideTorus(i), 1e-3f);
    const Mat4& m = scene.letterMatrix(i);
    // With x and z both negated, the letter has made a half turn about y.
    EXPECT_NEAR(m.column(0).x, -1.0f, 1e-6f);
    EXPECT_NEAR(m.column(2).z, -1.0f, 1e-6f);
  }
  // They turn with their tori.
  angle[3].x += 90.0f;
  frame(91.0);
  expectAt(3, besideTorus(3), 1e-3f);
}

TEST_F(TitleLogoFlight, GlideIntoTheRowInFourSecondsAndStay) {
  frame(kSwitch - 0.01);
  expectAt(4, besideTorus(4), 1e-3f);
  frame(kSwitch);
  // Half of the four seconds: letter 0's x should be midway between 325 and 300, at 312.5.
  frame(kSwitch + 2.0);
  for (int i = 0; i < kTitleLetters; ++i) {
    const Vec4 a = besideTorus(i), b = inRow(i);
    expectAt(i, Vec4((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 0), 0.05f);
  }
  frame(kSwitch + 4.0);
  frame(kSwitch + 4.1);
  // Whatever the tori do from now on.
  for (int i = 0; i < kTitleLetters; ++i) angle[i].x += 45.0f;
  frame(130.0);
  for (int i = 0; i < kTitleLetters; ++i) expectAt(i, inRow(i), 1e-4f);
}

}  // namespace
