// The four outline fonts: faces, metrics, and what their display lists draw.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "data/embedded.h"
#include "render/frame_capture.h"
#include "render/outline_font.h"
#include "tests/render/content_gl.h"

namespace {

const char kTitle[] = "POLDROXL08";

class FontTest : public ContentGlTest {
 protected:
  void SetUp() override {
    ContentGlTest::SetUp();
    static bool built = false;
    if (!built) {
      ASSERT_EQ(createFonts(), 0);
    }
    built = true;
  }

  // Clears a 400x400 view with an orthographic em-to-pixel scale and culling on.
  void beginView() {
    glViewport(0, 0, 400, 400);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 400, 0, 400, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
  }

  int litPixels() {
    CapturedImage img;
    captureBackBuffer(400, 400, &img);
    int n = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4) n += img.rgba[i] > 128;
    return n;
  }

  // Pixels a glyph covers drawn 200 px per em, turned by `yaw` degrees.
  int coverage(const OutlineFont& font, unsigned char c, float yaw) {
    beginView();
    glTranslatef(200, 100, 0);
    glRotatef(yaw, 0, 1, 0);
    glScalef(200, 200, 200);
    glTranslatef(-0.3f, 0, 0.1f);
    drawGlyph(font, c);
    return litPixels();
  }
};

}  // namespace

TEST_F(FontTest, EmbeddedFaceHasExactlyTheTitleGlyphs) {
  OutlineFace* face = openOutlineFace(kTinsnipsFace);
  ASSERT_TRUE(face);
  EXPECT_STREQ(outlineFaceFamily(face), "Tinsnips");
  for (const char* c = kTitle; *c; ++c) EXPECT_TRUE(outlineFaceHasChar(face, *c)) << *c;
  for (char c : {'A', 'a', 'Q', '1', ' '}) EXPECT_FALSE(outlineFaceHasChar(face, c)) << c;
  // Absent characters build empty glyphs that do not advance.
  EXPECT_EQ(outlineFonts.tinsnipsPolygons.metrics[static_cast<int>('A')].cellIncX, 0);
  EXPECT_EQ(outlineFonts.tinsnipsPolygons.metrics[static_cast<int>('A')].blackBoxX, 0);
  EXPECT_EQ(registerMemoryFont(nullptr, 0), 0);
  const unsigned char junk[16] = {1, 2, 3};
  EXPECT_EQ(registerMemoryFont(junk, sizeof junk), 0);
}

TEST_F(FontTest, ArialIsABoldMetricCompatibleFace) {
  OutlineFace* face = openOutlineFace(kArialFace);
  ASSERT_TRUE(face);
  // Liberation Sans has Arial's metrics; anything else would be a stand-in.
  EXPECT_STREQ(outlineFaceFamily(face), "Liberation Sans");
  // Arial Bold advances: 'W' 0.944 em, 'I' 0.278 em, space 0.278 em.
  EXPECT_NEAR(outlineFonts.arialPolygons.metrics[static_cast<int>('W')].cellIncX, 0.944, 0.002);
  EXPECT_NEAR(outlineFonts.arialPolygons.metrics[static_cast<int>('I')].cellIncX, 0.278, 0.002);
  EXPECT_NEAR(outlineFonts.arialPolygons.metrics[static_cast<int>(' ')].cellIncX, 0.278, 0.002);
}

TEST_F(FontTest, UnknownFaceFallsBackToABoldSansFace) {
  // Warns on standard error and stands in with fontconfig's bold sans face.
  OutlineFace* face = openOutlineFace("Vantobel Test No Such Face");
  ASSERT_TRUE(face);
  EXPECT_STRNE(outlineFaceFamily(face), "");
  EXPECT_TRUE(outlineFaceHasChar(face, 'W'));
  EXPECT_EQ(openOutlineFace("vantobel test no such face"), face);  // names ignore case
}

TEST_F(FontTest, MetricsArePlausibleInEmUnits) {
  for (const OutlineFont* f : {&outlineFonts.arialPolygons, &outlineFonts.arialLines}) {
    const GlyphOutlineMetrics& w = f->metrics[static_cast<int>('W')];
    const GlyphOutlineMetrics& i = f->metrics[static_cast<int>('I')];
    EXPECT_GT(w.blackBoxX, i.blackBoxX);
    EXPECT_GT(w.cellIncX, i.cellIncX);
    for (int c = 33; c < 127; ++c) {
      const GlyphOutlineMetrics& m = f->metrics[c];
      ASSERT_GT(m.cellIncX, 0) << c;
      ASSERT_LT(m.cellIncX, 1.2f) << c;
      ASSERT_EQ(m.cellIncY, 0) << c;
      ASSERT_GT(m.blackBoxY, 0) << c;
      ASSERT_LT(m.blackBoxY, 1.2f) << c;
    }
    // Capitals stand on the base line with their tops at the cap height.
    const GlyphOutlineMetrics& h = f->metrics[static_cast<int>('H')];
    EXPECT_NEAR(h.originX + h.blackBoxX / 2, h.cellIncX / 2, 0.02);
    EXPECT_NEAR(h.originY, h.blackBoxY, 1e-4);
    EXPECT_NEAR(h.originY, 0.69, 0.03);
    // 'g' reaches below the base line.
    const GlyphOutlineMetrics& g = f->metrics[static_cast<int>('g')];
    EXPECT_LT(g.originY - g.blackBoxY, -0.1f);
  }
  for (const char* c = kTitle; *c; ++c) {
    const GlyphOutlineMetrics& m =
        outlineFonts.tinsnipsPolygons.metrics[static_cast<unsigned char>(*c)];
    EXPECT_GT(m.cellIncX, 0.2f) << *c;
    EXPECT_GT(m.blackBoxY, 0.5f) << *c;
    EXPECT_EQ(m.cellIncX,
              outlineFonts.tinsnipsLines.metrics[static_cast<unsigned char>(*c)].cellIncX);
  }
}

TEST_F(FontTest, SolidGlyphFacesPointOutward) {
  // With back faces culled the letter must show from the front, from behind
  // (the extruded back face) and edge-on (the side walls).
  const int front = coverage(outlineFonts.arialPolygons, 'W', 0);
  EXPECT_GT(front, 2000);
  EXPECT_GT(coverage(outlineFonts.arialPolygons, 'W', 180), front / 2);
  // Edge-on only the walls show: 0.2 em deep, 0.7 em high.
  EXPECT_GT(coverage(outlineFonts.arialPolygons, 'O', 90), 3000);
  EXPECT_GT(coverage(outlineFonts.arialPolygons, 'O', -90), 3000);
  EXPECT_GT(coverage(outlineFonts.tinsnipsPolygons, 'O', 0), 2000);
  // Seen edge-on, the line font has nothing to show but a one-pixel sliver.
  EXPECT_LT(coverage(outlineFonts.arialLines, 'O', 90), 400);
}

TEST_F(FontTest, CountersStayOpen) {
  // The hole of an 'O' is not filled: the non-zero rule with opposite windings.
  beginView();
  glTranslatef(100, 100, 0);
  glScalef(300, 300, 300);
  drawGlyph(outlineFonts.arialPolygons, 'O');
  CapturedImage img;
  captureBackBuffer(400, 400, &img);
  const GlyphOutlineMetrics& m = outlineFonts.arialPolygons.metrics[static_cast<int>('O')];
  const int cx = 100 + static_cast<int>(300 * (m.originX + m.blackBoxX / 2));
  const int cy = 100 + static_cast<int>(300 * (m.originY - m.blackBoxY / 2));
  EXPECT_EQ(img.pixel(cx, 399 - cy)[0], 0);  // hole
  EXPECT_EQ(img.pixel(100 + static_cast<int>(300 * (m.originX + 0.03f)), 399 - cy)[0],
            255);  // ring
}

TEST_F(FontTest, MissingGlyphDrawsNothingAndListBaseIsRestored) {
  glListBase(77);
  EXPECT_EQ(coverage(outlineFonts.tinsnipsPolygons, 'A', 0), 0);
  GLint base = 0;
  glGetIntegerv(GL_LIST_BASE, &base);
  EXPECT_EQ(base, 77);
  glListBase(0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontTest, ListsEndWithTheCellIncrement) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drawGlyph(outlineFonts.arialPolygons, 'W');
  drawGlyph(outlineFonts.arialLines, 'I');
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_NEAR(m[12],
              outlineFonts.arialPolygons.metrics[static_cast<int>('W')].cellIncX +
                  outlineFonts.arialLines.metrics[static_cast<int>('I')].cellIncX,
              1e-6);
  EXPECT_EQ(m[13], 0);
  glLoadIdentity();
}

namespace {

void drawRow(const OutlineFont& font, const char* text, float x, float y, float size, bool solid) {
  glPushMatrix();
  glTranslatef(x, y, 0);
  glRotatef(solid ? -25 : 0, 0, 1, 0);
  glRotatef(solid ? 10 : 0, 1, 0, 0);
  glScalef(size, size, size);
  for (const char* c = text; *c; ++c) drawGlyph(font, static_cast<unsigned char>(*c));
  glPopMatrix();
}

}  // namespace

TEST_F(FontTest, WritesLetterRowsAsPng) {
  glViewport(0, 0, 800, 600);
  glClearColor(0.1f, 0.12f, 0.16f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 800, 0, 600, -2000, 2000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glEnable(GL_COLOR_MATERIAL);
  const GLfloat dir[4] = {0.4f, 0.5f, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, dir);
  glColor3f(0.95f, 0.75f, 0.35f);
  drawRow(outlineFonts.tinsnipsPolygons, kTitle, 40, 440, 110, true);
  glColor3f(0.6f, 0.8f, 0.95f);
  drawRow(outlineFonts.arialPolygons, "Vantobel Wig&g?", 40, 300, 70, true);
  glDisable(GL_LIGHTING);
  glColor3f(1, 1, 1);
  drawRow(outlineFonts.tinsnipsLines, kTitle, 40, 160, 110, false);
  drawRow(outlineFonts.arialLines, "Vantobel Wig&g?", 40, 40, 70, false);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_NORMALIZE);
  CapturedImage img;
  captureBackBuffer(800, 600, &img);
  EXPECT_TRUE(writePng(contentImagePath("letters.png").c_str(), img));
}
