// Text lines through the outline font's display lists in window pixels.
#include "render/screen_text.h"

#include "render/drawn_picture.h"
#include "render/gl_entry_points.h"
#include "render/outline_font.h"
#include "render/window_overlay.h"

namespace {

// Pixels of the 800 x 450 picture: the text grows with the picture.
constexpr float kLetterSize = 14.0f;  // per em
constexpr float kLineHeight = 18.0f;
constexpr float kMargin = 8.0f;
constexpr float kBaseline = 4.0f;  // above the line's bottom
constexpr float kBandAlpha = 0.6f;

void drawText(const char* text) {
  const OutlineFont& font = outlineFonts.arialPolygons;
  for (const char* c = text; *c; ++c) drawGlyph(font, static_cast<unsigned char>(*c));
}

}  // namespace

void drawScreenLines(const ScreenLine* lines, int count, float windowWidth, float windowHeight) {
  if (count <= 0) return;
  WindowOverlay overlay(windowWidth, windowHeight);
  const float scale = drawnPictureScale();
  const float lineHeight = kLineHeight * scale;
  const float margin = kMargin * scale;
  const float top = windowHeight - margin;
  const float bottom = top - lineHeight * static_cast<float>(count) - margin / 2;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.0f, 0.0f, 0.0f, kBandAlpha);
  overlayQuad(0.0f, bottom, windowWidth, windowHeight);
  glDisable(GL_BLEND);
  for (int i = 0; i < count; ++i) {
    if (lines[i].warning)
      glColor4f(1.0f, 0.55f, 0.35f, 1.0f);
    else
      glColor4f(0.95f, 0.95f, 0.9f, 1.0f);
    glLoadIdentity();
    glTranslatef(margin, top - lineHeight * static_cast<float>(i + 1) + kBaseline * scale, 0.0f);
    // Flattened: the glyphs' extrusion would leave the window's depth range.
    glScalef(kLetterSize * scale, kLetterSize * scale, 0.0f);
    drawText(lines[i].text);
  }
}
