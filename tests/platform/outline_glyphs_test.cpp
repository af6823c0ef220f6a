// Glyph outlines as CPU data, read from the embedded title face without a
// display: closed contours inside the black box, front and back faces that
// fill exactly the contours' interior, walls facing outward, and empty
// glyphs for what the face lacks.
#include "platform/outline_glyphs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/embedded.h"

namespace {

constexpr float kDeviation = 0.002f;  // the show's chord deviation, em
constexpr float kExtrusion = 0.2f;
// The title's characters; several have counters (O, D, P, R, 0, 8).
const char kTitleGlyphs[] = "POLDRX08";

class OutlineGlyphsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    face = openMemoryOutlineFace(tinsnipsFont.bytes, tinsnipsFont.size);
  }
  static void TearDownTestSuite() {
    closeOutlineFace(face);
    face = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(face); }

  static GlyphOutline read(uint32_t code, GlyphOutlineFormat format, float deviation = kDeviation) {
    GlyphOutline glyph;
    EXPECT_TRUE(readGlyphOutline(face, code, deviation, kExtrusion, format, &glyph));
    return glyph;
  }

  static OutlineFace* face;
};

OutlineFace* OutlineGlyphsTest::face = nullptr;

double cross(const GlyphVec3& a, const GlyphVec3& b, const GlyphVec3& c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

// Twice the signed area of the contours, counter-clockwise positive.
double contourArea2(const GlyphOutline& lines) {
  double sum = 0;
  for (const GlyphRun& run : lines.runs) {
    for (uint32_t i = 0; i < run.count; ++i) {
      const GlyphVec3& a = lines.vertices[run.first + i];
      const GlyphVec3& b = lines.vertices[run.first + (i + 1) % run.count];
      sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
  }
  return sum;
}

bool covered(const GlyphOutline& solid, uint32_t frontVertices, float x, float y) {
  const GlyphVec3 p{x, y, 0};
  for (uint32_t i = 0; i < frontVertices; i += 3) {
    const GlyphVec3* t = &solid.vertices[i];
    if (cross(t[0], t[1], p) >= 0 && cross(t[1], t[2], p) >= 0 && cross(t[2], t[0], p) >= 0)
      return true;
  }
  return false;
}

bool same(const GlyphVec3& a, float x, float y, float z) {
  return a.x == x && a.y == y && a.z == z;
}

}  // namespace

TEST_F(OutlineGlyphsTest, ContoursAreClosedLoopsThatSpanTheBlackBox) {
  EXPECT_STREQ(outlineFaceFamily(face), "Tinsnips");
  for (const char* c = kTitleGlyphs; *c; ++c) {
    SCOPED_TRACE(*c);
    const GlyphOutline lines = read(static_cast<unsigned char>(*c), GlyphOutlineFormat::Lines);
    const GlyphOutlineMetrics& m = lines.metrics;
    EXPECT_GT(m.cellIncX, 0.2f);
    EXPECT_EQ(m.cellIncY, 0);
    EXPECT_TRUE(lines.normals.empty());
    ASSERT_FALSE(lines.runs.empty());
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const GlyphRun& run : lines.runs) {
      ASSERT_EQ(run.primitive, GlyphPrimitive::LineLoop);
      ASSERT_GE(run.count, 3u);
      // The loop closes by itself: no point repeats its predecessor, and
      // the last does not repeat the first.
      for (uint32_t i = 0; i < run.count; ++i) {
        const GlyphVec3& a = lines.vertices[run.first + i];
        const GlyphVec3& b = lines.vertices[run.first + (i + 1) % run.count];
        ASSERT_FALSE(a.x == b.x && a.y == b.y) << "point " << i;
        ASSERT_EQ(a.z, 0);
        minX = std::fmin(minX, a.x), maxX = std::fmax(maxX, a.x);
        minY = std::fmin(minY, a.y), maxY = std::fmax(maxY, a.y);
      }
    }
    // Flattened points lie on the outline, so they reach the box's edges to
    // within the chord deviation and never leave it.
    const float tol = kDeviation + 1e-5f;
    EXPECT_NEAR(minX, m.originX, tol);
    EXPECT_NEAR(maxX, m.originX + m.blackBoxX, tol);
    EXPECT_NEAR(maxY, m.originY, tol);
    EXPECT_NEAR(minY, m.originY - m.blackBoxY, tol);
    EXPECT_GE(minX, m.originX - 1e-5f);
    EXPECT_LE(maxY, m.originY + 1e-5f);
  }
}

TEST_F(OutlineGlyphsTest, SolidFacesFillTheContoursAndWallsFaceOutward) {
  for (const char* c = kTitleGlyphs; *c; ++c) {
    SCOPED_TRACE(*c);
    const uint32_t code = static_cast<unsigned char>(*c);
    const GlyphOutline lines = read(code, GlyphOutlineFormat::Lines);
    const GlyphOutline solid = read(code, GlyphOutlineFormat::Polygons);
    ASSERT_EQ(solid.normals.size(), solid.vertices.size());
    ASSERT_EQ(solid.runs.size(), 2u);
    const GlyphRun& faces = solid.runs[0];
    const GlyphRun& walls = solid.runs[1];
    ASSERT_EQ(faces.primitive, GlyphPrimitive::Triangles);
    ASSERT_EQ(walls.primitive, GlyphPrimitive::Quads);
    ASSERT_EQ(faces.count % 6, 0u);
    ASSERT_EQ(walls.first, faces.count);
    ASSERT_EQ(walls.count, 4 * lines.vertices.size());
    EXPECT_EQ(solid.metrics.cellIncX, lines.metrics.cellIncX);
    EXPECT_EQ(solid.metrics.blackBoxY, lines.metrics.blackBoxY);

    // Front triangles all wind counter-clockwise seen from +z and together
    // cover what the clockwise outer contours minus their counters enclose.
    const uint32_t front = faces.count / 2;
    double area2 = 0;
    for (uint32_t i = 0; i < front; i += 3) {
      const GlyphVec3* t = &solid.vertices[i];
      const double a = cross(t[0], t[1], t[2]);
      ASSERT_GE(a, 0) << "triangle " << i / 3;
      area2 += a;
      for (uint32_t k = i; k < i + 3; ++k) {
        ASSERT_EQ(solid.vertices[k].z, 0);
        ASSERT_TRUE(same(solid.normals[k], 0, 0, 1));
      }
    }
    EXPECT_GT(area2, 0.05);
    EXPECT_NEAR(area2, -contourArea2(lines), 1e-4 * area2);

    // The back face is the front one turned over, one extrusion behind.
    for (uint32_t k = 0; k < front; ++k) {
      const GlyphVec3& f = solid.vertices[front - 1 - k];
      ASSERT_TRUE(same(solid.vertices[front + k], f.x, f.y, -kExtrusion)) << k;
      ASSERT_TRUE(same(solid.normals[front + k], 0, 0, -1)) << k;
    }

    // Each wall spans one contour edge down to the back face; a step along
    // its normal leaves the glyph, a step against it enters.
    for (uint32_t e = 0; e < lines.vertices.size(); ++e) {
      const GlyphVec3* q = &solid.vertices[walls.first + 4 * e];
      const GlyphVec3& n = solid.normals[walls.first + 4 * e];
      const GlyphVec3& a = lines.vertices[e];
      ASSERT_TRUE(same(q[0], a.x, a.y, 0)) << e;
      ASSERT_TRUE(same(q[2], q[1].x, q[1].y, -kExtrusion)) << e;
      ASSERT_TRUE(same(q[3], a.x, a.y, -kExtrusion)) << e;
      for (int k = 1; k < 4; ++k)
        ASSERT_TRUE(same(solid.normals[walls.first + 4 * e + k], n.x, n.y, n.z));
      ASSERT_NEAR(std::hypot(n.x, n.y), 1, 1e-5) << e;
      ASSERT_EQ(n.z, 0);
      const float ex = q[1].x - q[0].x, ey = q[1].y - q[0].y;
      ASSERT_NEAR(n.x * ex + n.y * ey, 0, 1e-6) << e;
      const float mx = (q[0].x + q[1].x) / 2, my = (q[0].y + q[1].y) / 2, step = 1e-4f;
      EXPECT_FALSE(covered(solid, front, mx + step * n.x, my + step * n.y)) << "edge " << e;
      EXPECT_TRUE(covered(solid, front, mx - step * n.x, my - step * n.y)) << "edge " << e;
    }
  }
}

TEST_F(OutlineGlyphsTest, WhatTheFaceLacksGivesAnEmptyGlyph) {
  // 'A' and the space are not in the face, 0x81 is undefined in the ANSI
  // code page, 300 lies past it. Each is read over a full glyph, which must
  // not leave anything behind.
  for (uint32_t code : {uint32_t('A'), uint32_t(' '), 0x81u, 300u}) {
    for (GlyphOutlineFormat format : {GlyphOutlineFormat::Polygons, GlyphOutlineFormat::Lines}) {
      SCOPED_TRACE(code);
      GlyphOutline glyph = read('O', format);
      ASSERT_FALSE(glyph.runs.empty());
      EXPECT_TRUE(readGlyphOutline(face, code, kDeviation, kExtrusion, format, &glyph));
      EXPECT_TRUE(glyph.runs.empty());
      EXPECT_TRUE(glyph.vertices.empty());
      EXPECT_TRUE(glyph.normals.empty());
      EXPECT_EQ(glyph.metrics.cellIncX, 0);
      EXPECT_EQ(glyph.metrics.blackBoxX, 0);
    }
  }
  GlyphOutline glyph = read('O', GlyphOutlineFormat::Lines);
  EXPECT_FALSE(
      readGlyphOutline(nullptr, 'O', kDeviation, kExtrusion, GlyphOutlineFormat::Lines, &glyph));
  EXPECT_TRUE(glyph.runs.empty());
}

TEST_F(OutlineGlyphsTest, AnotherDeviationFlattensTheCurvesAnew) {
  // Glyphs are kept flattened between reads; a coarser deviation must not
  // hand out the fine outline, nor the fine one the coarse.
  const GlyphOutline fine = read('O', GlyphOutlineFormat::Lines);
  const GlyphOutline coarse = read('O', GlyphOutlineFormat::Lines, 0.05f);
  EXPECT_LT(coarse.vertices.size(), fine.vertices.size() / 2);
  EXPECT_EQ(coarse.metrics.cellIncX, fine.metrics.cellIncX);
  const GlyphOutline again = read('O', GlyphOutlineFormat::Lines);
  ASSERT_EQ(again.vertices.size(), fine.vertices.size());
  for (size_t i = 0; i < fine.vertices.size(); ++i)
    ASSERT_TRUE(same(again.vertices[i], fine.vertices[i].x, fine.vertices[i].y, 0)) << i;
}
