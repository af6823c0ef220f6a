// Source joining and the occlusion sample table (no GL needed).
#include <gtest/gtest.h>

#include <cstring>

#include "render/lighting.h"
#include "render/shader_program.h"

namespace {

// Checks two pure helpers against small tables: joined sources must be the plain concatenation,
// with empty parts adding nothing, and the occlusion samples must be pixel offsets divided by the
// screen size.
TEST(JoinSources, AppendsWithNothingInBetween) {
  const struct {
    const char* a;
    const char* b;
    const char* joined;
  } cases[] = {{"void f();\n", "void f() {}\n", "void f();\nvoid f() {}\n"},
               {"", "common", "common"},
               {"own", "", "own"},
               {"", "", ""}};
  for (const auto& c : cases) EXPECT_STREQ(joinSources(c.a, c.b).get(), c.joined);
}

// The grid runs row by row in steps of 3 pixels. Skipping the centre moves later entries down by
// one: (3, 0) would be 13 but is 12.
TEST(OcclusionSamples, FiveByFiveGridWithoutItsCentre) {
  const float w = 800.0f, h = 450.0f;
  ASSERT_TRUE(buildOcclusionSamples(800, 450));
  const struct {
    int index;
    float x, y;  // in pixels
  } cases[] = {{0, -6, -6}, {1, -3, -6}, {4, 6, -6}, {10, -6, 0}, {11, -3, 0},
               {12, 3, 0},  {13, 6, 0},  {18, 6, 3}, {19, -6, 6}, {23, 6, 6}};
  for (const auto& c : cases) {
    EXPECT_NEAR(occlusionSamples[c.index].u, c.x / w, 1e-7f) << "entry " << c.index;
    EXPECT_NEAR(occlusionSamples[c.index].v, c.y / h, 1e-7f) << "entry " << c.index;
  }
  for (const Vec2& s : occlusionSamples) EXPECT_FALSE(s.u == 0.0f && s.v == 0.0f);
}

}  // namespace
