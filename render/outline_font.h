// The show's 3-D letters: two faces ("Tinsnips", embedded, and the system's
// "Arial"), each as extruded polygons and as outlines, compiled into display
// lists once at start-up. List listBase + c draws character c in em units
// and then moves on by the glyph's cell increment.
#pragma once

#include <cstdint>

#include "platform/outline_glyphs.h"

constexpr int kFontListCount = 256;
constexpr int kFontGlyphCount = 255;  // list listBase + 255 stays empty

struct OutlineFont {
  uint32_t listBase = 0;
  GlyphOutlineMetrics metrics[kFontListCount];  // 0 .. 254 filled by createOutlineFont
};

// The four fonts: the module's one record.
struct OutlineFonts {
  OutlineFont tinsnipsPolygons;
  OutlineFont tinsnipsLines;
  OutlineFont arialPolygons;
  OutlineFont arialLines;
};
extern OutlineFonts outlineFonts;

// The face names the scenes ask for.
extern const char kTinsnipsFace[];
extern const char kArialFace[];

// Registers the embedded face and builds the four fonts; 1 when the embedded
// face cannot be registered, else 0. Needs the window's GL context.
int createFonts();
// 256 lists from glGenLists; glyphs 0 .. 254 of the bold face `face` as
// polygons (lines = 0) or line loops (lines = 1). A face that cannot be
// opened leaves the lists empty.
void createOutlineFont(const char* face, OutlineFont& font, uint8_t lines);
// Draws character c at the current model-view matrix; the list base is
// restored afterwards, so other display-list users are unaffected.
void drawGlyph(const OutlineFont& font, unsigned char c);
