// Outline faces by name: fonts registered from memory first, then the
// system's fonts through fontconfig, opened with FreeType.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/outline_face.h"

namespace {

// The bytes are borrowed, and FreeType does not copy them either: they must outlive this entry and
// every face opened from it.
struct MemoryFont {
  std::string family;
  const unsigned char* data;
  size_t size;
  long faceIndex;
};

// A failed start leaves the pointer null, so the next call tries again.
FT_Library freetype() {
  static FT_Library lib = nullptr;
  if (!lib && FT_Init_FreeType(&lib) != 0) lib = nullptr;
  return lib;
}

std::vector<MemoryFont>& memoryFonts() {
  static std::vector<MemoryFont> fonts;
  return fonts;
}

// Held by pointer because openOutlineFace hands out raw addresses, which must survive the vector's
// growth.
std::vector<std::unique_ptr<OutlineFace>>& openFaces() {
  static std::vector<std::unique_ptr<OutlineFace>> faces;
  return faces;
}

bool sameName(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

struct SystemMatch {
  std::string file;
  int index = 0;
  std::string family;
  int weight = 0;
};

// Fontconfig answers with the nearest font it has, so true does not mean that `name` exists; the
// caller has to compare the family and weight returned.
bool matchSystemFont(const char* name, SystemMatch* out) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions must come before the match: they add the configured aliases and fill in the
  // values left unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    // The strings belong to `match`, so they are copied before it is destroyed.
    out->file = reinterpret_cast<const char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
      out->family = reinterpret_cast<const char*>(family);
    FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &out->weight);
  }
  FcPatternDestroy(match);
  return ok;
}

FT_Face openSystemFace(const char* name, std::string* family) {
  SystemMatch m;
  // A near miss is refused on either count: a font of the right family at medium weight (100)
  // falls below bold (200) and leads to the sans-serif fallback. If that finds nothing, the first
  // match, if there was one, is used after all.
  if (!matchSystemFont(name, &m) ||
      !(metricCompatibleFace(name, m.family.c_str()) && m.weight >= FC_WEIGHT_BOLD)) {
    SystemMatch fallback;
    if (matchSystemFont("sans-serif", &fallback)) m = fallback;
    std::fprintf(stderr, "vantobel: no bold face \"%s\" found; using \"%s\" (%s)\n", name,
                 m.family.c_str(), m.file.c_str());
  }
  FT_Face face = nullptr;
  if (m.file.empty() || FT_New_Face(freetype(), m.file.c_str(), m.index, &face) != 0)
    return nullptr;
  *family = m.family;
  return face;
}

}  // namespace

// Adds one entry for each face that opens, so a collection of three can be found under three
// family names. Returns the number of faces the data declares, 0 when it cannot be read.
int registerMemoryFont(const unsigned char* data, size_t size) {
  if (!data || size == 0 || !freetype()) return 0;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(freetype(), data, static_cast<FT_Long>(size), 0, &face) != 0) return 0;
  const int faces = static_cast<int>(face->num_faces);
  for (long i = 0; i < faces; ++i) {
    FT_Face f = face;
    if (i > 0 && FT_New_Memory_Face(freetype(), data, static_cast<FT_Long>(size), i, &f) != 0)
      continue;
    memoryFonts().push_back(MemoryFont{f->family_name ? f->family_name : "", data, size, i});
    // Face 0 is the one opened above and is released once, after the loop.
    if (f != face) FT_Done_Face(f);
  }
  FT_Done_Face(face);
  return faces;
}

// Faces are cached by the name asked for, so a font registered later does not change a name
// already opened. The cache owns the result: it must not go to closeOutlineFace.
OutlineFace* openOutlineFace(const char* name) {
  if (!name || !freetype()) return nullptr;
  for (auto& f : openFaces()) {
    if (sameName(f->requested, name)) return f.get();
  }
  auto face = std::make_unique<OutlineFace>();
  face->requested = name;
  for (const MemoryFont& m : memoryFonts()) {
    if (!sameName(m.family, name)) continue;
    // When an entry fails to open, the search moves on to the next one of that name, then to the
    // system's fonts.
    if (FT_New_Memory_Face(freetype(), m.data, static_cast<FT_Long>(m.size), m.faceIndex,
                           &face->face) == 0) {
      face->family = m.family;
      break;
    }
  }
  if (!face->face) face->face = openSystemFace(name, &face->family);
  if (!face->face) return nullptr;
  openFaces().push_back(std::move(face));
  return openFaces().back().get();
}

// Stays out of the cache: the caller owns the face, ends it with closeOutlineFace and keeps `data`
// alive until then.
OutlineFace* openMemoryOutlineFace(const unsigned char* data, size_t size) {
  if (!data || size == 0 || !freetype()) return nullptr;
  auto face = std::make_unique<OutlineFace>();
  if (FT_New_Memory_Face(freetype(), data, static_cast<FT_Long>(size), 0, &face->face) != 0) {
    return nullptr;
  }
  face->family = face->face->family_name ? face->face->family_name : "";
  return face.release();
}

void closeOutlineFace(OutlineFace* face) {
  if (!face) return;
  FT_Done_Face(face->face);
  delete face;
}

const char* outlineFaceFamily(const OutlineFace* face) {
  return face ? face->family.c_str() : "";
}

bool outlineFaceHasChar(const OutlineFace* face, uint32_t code) {
  if (!face || code > 255) return false;
  // Zero stands for no character here, and glyph index 0 is the font's missing-glyph shape, so
  // either one means no.
  const uint32_t u = ansiToUnicode(code);
  return u != 0 && FT_Get_Char_Index(face->face, u) != 0;
}
