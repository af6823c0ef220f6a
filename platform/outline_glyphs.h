// Outline-font glyphs as plain geometry: what the show expects of GDI's
// memory fonts and wglUseFontOutlines, on FreeType, fontconfig and the GLU
// tessellator. Turning the geometry into display lists is render's business.
//
// Faces are looked up by name: fonts registered from memory first, then the
// system's fonts through fontconfig. Glyphs are read at one em and lie in the
// x-y plane in em units, the glyph origin at (0, 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The GLYPHMETRICSFLOAT fields, in em units.
struct GlyphOutlineMetrics {
  float blackBoxX = 0;  // width of the smallest box around the outline
  float blackBoxY = 0;  // its height
  float originX = 0;    // upper-left corner of that box, from the glyph origin
  float originY = 0;
  float cellIncX = 0;  // advance to the next glyph's origin
  float cellIncY = 0;
};

enum class GlyphOutlineFormat : uint8_t {
  Polygons,  // front face, back face extruded toward -z, side walls
  Lines,     // the contours as line loops
};

struct GlyphVec3 {
  float x = 0, y = 0, z = 0;
};

enum class GlyphPrimitive : uint8_t {
  Triangles,  // three vertices each
  Quads,      // four vertices each
  LineLoop,   // one closed contour
};

// Vertices first .. first + count - 1 drawn as one primitive.
struct GlyphRun {
  GlyphPrimitive primitive = GlyphPrimitive::Triangles;
  uint32_t first = 0;
  uint32_t count = 0;
};

// One glyph in one format. Polygons: a Triangles run holding the front face
// (z = 0, counter-clockwise seen from +z) followed by the back face
// (z = -extrusion, the same triangles in reverse order), then a Quads run of
// side walls, one quad per contour edge facing away from the glyph's
// interior. Lines: one LineLoop run per contour at z = 0.
struct GlyphOutline {
  GlyphOutlineMetrics metrics;
  std::vector<GlyphVec3> vertices;
  // One per vertex for polygons; empty for line loops, which take the
  // normal of whoever draws them.
  std::vector<GlyphVec3> normals;
  std::vector<GlyphRun> runs;  // runs with nothing to draw are left out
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

// Replaces *out by the glyph of ANSI code `code`, curves flattened to
// `deviation` em and polygons extruded by `extrusion` em. A character the
// face lacks (or a code past 255) gives no runs and zero metrics, so that it
// draws nothing and does not advance. False when the face is absent.
bool readGlyphOutline(OutlineFace* face, uint32_t code, float deviation, float extrusion,
                      GlyphOutlineFormat format, GlyphOutline* out);
