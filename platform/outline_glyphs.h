// Outline-font glyphs as GL display lists: what the show expects of GDI's
// memory fonts and wglUseFontOutlines, on FreeType, fontconfig and the GLU
// tessellator.
//
// Faces are looked up by name: fonts registered from memory first, then the
// system's fonts through fontconfig. Glyphs are read at one em and every
// display list draws its glyph in the x-y plane in em units, then moves the
// current position by the glyph's cell increment.
#pragma once

#include <cstddef>
#include <cstdint>

// The GLYPHMETRICSFLOAT fields, in em units.
struct GlyphOutlineMetrics {
  float blackBoxX = 0;  // width of the smallest box around the outline
  float blackBoxY = 0;  // its height
  float originX = 0;    // upper-left corner of that box, from the glyph origin
  float originY = 0;
  float cellIncX = 0;  // advance to the next glyph's origin
  float cellIncY = 0;
};

enum class GlyphListFormat : uint8_t {
  Polygons,  // front face, back face extruded toward -z, side walls
  Lines,     // the contours as line loops
};

// Registers a font file held in memory (which must outlive the process's use
// of it) under its family name. Returns the number of faces found, 0 when the
// bytes are not a font.
int registerMemoryFont(const unsigned char* data, size_t size);

struct OutlineFace;

// The face named `name` (case-insensitive) as a bold face. For a name the
// system lacks, fontconfig's nearest bold sans face stands in, with a warning
// on standard error. Null only when no face at all can be opened. Faces live
// until the process ends.
OutlineFace* openOutlineFace(const char* name);
// A face read straight from font bytes (which must outlive it), owned by the
// caller and never found by name; null when the bytes are not a font. For
// checks of the outline path on arbitrary fonts.
OutlineFace* openMemoryOutlineFace(const unsigned char* data, size_t size);
void closeOutlineFace(OutlineFace* face);
// The family name of the font file behind the face (e.g. "Liberation Sans").
const char* outlineFaceFamily(const OutlineFace* face);
// Whether the face maps `code` (a code of the ANSI code page) to a glyph.
bool outlineFaceHasChar(const OutlineFace* face, uint32_t code);

// Builds lists listBase + 0 .. count - 1 for the ANSI codes first ..
// first + count - 1, flattening curves to `deviation` em and extruding
// polygons by `extrusion` em; metrics (may be null) receives count entries.
// Characters the face lacks give lists that draw nothing and do not advance.
// Needs a current GL context. False when the face is absent.
bool buildOutlineGlyphLists(OutlineFace* face, uint32_t first, uint32_t count, uint32_t listBase,
                            float deviation, float extrusion, GlyphListFormat format,
                            GlyphOutlineMetrics* metrics);
