// Text lines through the outline font's display lists in window pixels.
#include "render/screen_text.h"

#include "render/gl_entry_points.h"
#include "render/outline_font.h"
#include "render/window_overlay.h"

namespace {

// Draws a dark band across the top of the window and the text lines on it. A WindowOverlay lives
// as long as drawScreenLines runs, so pixel coordinates with y pointing up hold for the band and
// the glyphs, and its destructor puts the earlier state back. Each line gets a model-view of its
// own that scales glyphs from em units to pixels.
constexpr float kLetterSize = 14.0f;  // pixels per em
constexpr float kLineHeight = 18.0f;
constexpr float kMargin = 8.0f;
constexpr float kBandAlpha = 0.6f;

void drawText(const char* text) {
  const OutlineFont& font = outlineFonts.arialPolygons;
  for (const char* c = text; *c; ++c) drawGlyph(font, static_cast<unsigned char>(*c));
}

}  // namespace

void drawScreenLines(const ScreenLine* lines, int count, float windowWidth, float windowHeight) {
  if (count <= 0) return;
  WindowOverlay overlay(windowWidth, windowHeight);
  const float top = windowHeight - kMargin;
  // For a window 450 high and two lines, top is 442 and the band ends at 442 - 36 - 4 = 402; the
  // lines are placed at y 428 and 410.
  const float bottom = top - kLineHeight * static_cast<float>(count) - kMargin / 2;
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
    // Drops the previous line's offset and scale, which would otherwise add up.
    glLoadIdentity();
    glTranslatef(kMargin, top - kLineHeight * static_cast<float>(i + 1) + 4.0f, 0.0f);
    // Flattened: the glyphs' extrusion would leave the window's depth range.
    glScalef(kLetterSize, kLetterSize, 0.0f);
    drawText(lines[i].text);
  }
}
