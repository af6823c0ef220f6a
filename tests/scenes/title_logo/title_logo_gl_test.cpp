// The title letters in their row, through the show's final camera: the "P"
// and the "08" taller than the rest.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/frame_state.h"
#include "scenes/title_logo/title_logo_scene.h"
#include "show/scene_table.h"
#include "tests/scenes/scene_gl.h"

namespace {

const Vec4 kEye(0, 60, -250, 1);
const Vec4 kAim(0, 120, 0, 1);

// Rows from the top of the window where the frame differs from the empty one
// within the columns [x0, x1).
void coveredRows(const CapturedImage& a, const CapturedImage& b, int x0, int x1, int* top,
                 int* bottom) {
  *top = 600;
  *bottom = -1;
  for (int y = 0; y < 600; ++y)
    if (changedPixels(a, b, x0, y, x1, y + 1, 60) > 0) {
      *top = std::min(*top, y);
      *bottom = std::max(*bottom, y);
    }
}

TEST_F(SceneGlTest, TitleLettersStandInTheirRowThePAndTheDigitsTaller) {
  Timeline timeline;
  TitleLogoScene title;
  title.link(TitleLogoLinks{&timeline, TorusAnchors{}});
  ASSERT_EQ(title.init(), 0);
  title.active = title.visible = 1;
  timeline.run(105.0, 0.01);  // the glide starts
  title.update(109.5, 0.01);  // the frame that ends it
  title.update(110.0, 0.01);
  float& fieldOfView = shotStage().frame.config.fieldOfView;
  const float shown = fieldOfView;
  fieldOfView = 70.0f;
  CapturedImage empty, frame;
  renderSceneFrame(kEye, kAim, 110.0, &empty);
  shotStage().scenes[SceneId::TitleLogo] = &title;
  renderSceneFrame(kEye, kAim, 110.0, &frame);
  fieldOfView = shown;
  writeTestPng(frame, "title_row.png");

  int height[kTitleLetters];
  for (int i = 0; i < kTitleLetters; ++i) {
    // Turned about y, a glyph reaches from its origin towards -x.
    const float x = 300.0f - 60.0f * i;
    int left, right, y;
    ASSERT_TRUE(windowPixelOf(Vec4(x, 240, 0, 1), &left, &y));
    ASSERT_TRUE(windowPixelOf(Vec4(x - 30, 240, 0, 1), &right, &y));
    int top, bottom;
    coveredRows(frame, empty, left, right, &top, &bottom);
    ASSERT_GT(bottom, top) << "letter " << i << " is not in the frame";
    height[i] = bottom - top;
  }
  for (int tall : {0, 8, 9})
    for (int i = 1; i < 8; ++i) EXPECT_GT(height[tall], 1.3f * height[i]) << tall << " vs " << i;
}

}  // namespace
