// Outline faces and glyphs through GDI: a memory font is registered for the
// process with AddFontMemResourceEx, a face is a bold GDI font selected into
// a memory device context at a height of one em in font units, and
// GetGlyphOutline hands out its unhinted outlines (TrueType's quadratic
// splines, or cubic ones from PostScript fonts) in those units. They are
// walked into the shared flattener, so the letters come out of the same
// tessellation and extrusion as on every other system.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/glyph_shape.h"

struct OutlineFace {
  std::string requested;
  std::string family;
  HDC dc = nullptr;
  HFONT font = nullptr;
  HANDLE memoryFont = nullptr;  // only for faces read straight from bytes
  double em = 0;                // font units per em
  GlyphShapeCache shapes;
};

namespace {

std::vector<std::unique_ptr<OutlineFace>>& openFaces() {
  static std::vector<std::unique_ptr<OutlineFace>> faces;
  return faces;
}

bool sameName(const std::string& a, const char* b) {
  return lstrcmpiA(a.c_str(), b) == 0;
}

HFONT createBoldFont(const char* name, int height) {
  return CreateFontA(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name);
}

// Selects `name` at one em: the font is made once to learn its em square and
// again at that height, so that outline coordinates are font units.
bool selectFace(OutlineFace* face, const char* name) {
  face->dc = CreateCompatibleDC(nullptr);
  if (!face->dc) return false;
  HFONT probe = createBoldFont(name, 12);
  if (!probe) return false;
  SelectObject(face->dc, probe);
  OUTLINETEXTMETRICA metrics;
  const bool outline = GetOutlineTextMetricsA(face->dc, sizeof metrics, &metrics) != 0;
  face->em = outline ? metrics.otmEMSquare : 0;
  char family[LF_FACESIZE] = {};
  GetTextFaceA(face->dc, sizeof family, family);
  face->family = family;
  face->font = outline && face->em > 0 ? createBoldFont(name, static_cast<int>(face->em)) : nullptr;
  if (face->font) SelectObject(face->dc, face->font);
  DeleteObject(probe);
  return face->font != nullptr;
}

void releaseFace(OutlineFace* face) {
  if (face->dc) DeleteDC(face->dc);
  if (face->font) DeleteObject(face->font);
  if (face->memoryFont) RemoveFontMemResourceEx(face->memoryFont);
}

// The family name of a TrueType file's first face (name 1 of the 'name'
// table, in the Windows platform's UTF-16 or the Macintosh's Roman), read
// with bounds checks: "" when the bytes hold none.
uint32_t readU16(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 8 | p[1];
}
uint32_t readU32(const unsigned char* p) {
  return readU16(p) << 16 | readU16(p + 2);
}

std::string fontFamilyName(const unsigned char* data, size_t size) {
  if (size < 12) return "";
  const uint32_t tables = readU16(data + 4);
  for (uint32_t t = 0; t < tables && 12 + 16 * (t + 1) <= size; ++t) {
    const unsigned char* entry = data + 12 + 16 * t;
    if (std::string(reinterpret_cast<const char*>(entry), 4) != "name") continue;
    const uint32_t offset = readU32(entry + 8), length = readU32(entry + 12);
    if (offset > size || length > size - offset || length < 6) return "";
    const unsigned char* table = data + offset;
    const uint32_t count = readU16(table + 2), strings = readU16(table + 4);
    for (uint32_t i = 0; i < count && 6 + 12 * (i + 1) <= length; ++i) {
      const unsigned char* record = table + 6 + 12 * i;
      const uint32_t platform = readU16(record), nameId = readU16(record + 6);
      const uint32_t bytes = readU16(record + 8), start = strings + readU16(record + 10);
      if (nameId != 1 || start > length || bytes > length - start) continue;
      std::string name;
      if (platform == 3) {
        for (uint32_t k = 0; k + 1 < bytes; k += 2) {
          const uint32_t c = readU16(table + start + k);
          name += c < 128 ? static_cast<char>(c) : '?';
        }
      } else if (platform == 1) {
        name.assign(reinterpret_cast<const char*>(table + start), bytes);
      } else {
        continue;
      }
      if (!name.empty()) return name;
    }
    return "";
  }
  return "";
}

// The glyph index of an ANSI code, or 0xFFFF when the face lacks it.
WORD glyphIndex(const OutlineFace* face, uint32_t code) {
  const uint32_t u = ansiToUnicode(code);
  if (u == 0) return 0xFFFF;
  const WCHAR c = static_cast<WCHAR>(u);
  WORD index = 0xFFFF;
  if (GetGlyphIndicesW(face->dc, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
    return 0xFFFF;
  return index;
}

double fixedValue(const FIXED& f) {
  return f.value + f.fract / 65536.0;
}

// Walks one contour of GetGlyphOutline's native buffer.
void walkContour(const TTPOLYGONHEADER* header, GlyphFlattener* f) {
  const char* at = reinterpret_cast<const char*>(header) + sizeof(TTPOLYGONHEADER);
  const char* end = reinterpret_cast<const char*>(header) + header->cb;
  double x = fixedValue(header->pfxStart.x), y = fixedValue(header->pfxStart.y);
  f->moveTo(x, y);
  while (at < end) {
    const TTPOLYCURVE* curve = reinterpret_cast<const TTPOLYCURVE*>(at);
    const POINTFX* p = curve->apfx;
    const int n = curve->cpfx;
    if (curve->wType == TT_PRIM_LINE) {
      for (int i = 0; i < n; ++i) f->lineTo(fixedValue(p[i].x), fixedValue(p[i].y));
    } else if (curve->wType == TT_PRIM_QSPLINE) {
      // Between two control points lies an implied on-curve point halfway.
      for (int i = 0; i + 1 < n; ++i) {
        const double cx = fixedValue(p[i].x), cy = fixedValue(p[i].y);
        double ex = fixedValue(p[i + 1].x), ey = fixedValue(p[i + 1].y);
        if (i + 2 < n) ex = (cx + ex) / 2, ey = (cy + ey) / 2;
        f->conicTo(cx, cy, ex, ey);
      }
    } else if (curve->wType == TT_PRIM_CSPLINE) {
      for (int i = 0; i + 2 < n; i += 3)
        f->cubicTo(fixedValue(p[i].x), fixedValue(p[i].y), fixedValue(p[i + 1].x),
                   fixedValue(p[i + 1].y), fixedValue(p[i + 2].x), fixedValue(p[i + 2].y));
    }
    at += sizeof(TTPOLYCURVE) + (n - 1) * sizeof(POINTFX);
  }
  f->closeContour();  // GDI leaves the closing edge implied
}

}  // namespace

int registerMemoryFont(const unsigned char* data, size_t size) {
  if (!data || size == 0) return 0;
  DWORD count = 0;
  HANDLE handle = AddFontMemResourceEx(const_cast<unsigned char*>(data), static_cast<DWORD>(size),
                                       nullptr, &count);
  return handle ? static_cast<int>(count) : 0;
}

OutlineFace* openOutlineFace(const char* name) {
  if (!name) return nullptr;
  for (auto& f : openFaces()) {
    if (sameName(f->requested, name)) return f.get();
  }
  auto face = std::make_unique<OutlineFace>();
  face->requested = name;
  if (!selectFace(face.get(), name)) {
    releaseFace(face.get());
    return nullptr;
  }
  if (!metricCompatibleFace(name, face->family.c_str()))
    std::fprintf(stderr, "vantobel: no face \"%s\" found; using \"%s\"\n", name,
                 face->family.c_str());
  openFaces().push_back(std::move(face));
  return openFaces().back().get();
}

OutlineFace* openMemoryOutlineFace(const unsigned char* data, size_t size) {
  if (!data || size == 0) return nullptr;
  const std::string family = fontFamilyName(data, size);
  if (family.empty() || family.size() >= LF_FACESIZE) return nullptr;
  auto face = std::make_unique<OutlineFace>();
  DWORD count = 0;
  face->memoryFont = AddFontMemResourceEx(const_cast<unsigned char*>(data),
                                          static_cast<DWORD>(size), nullptr, &count);
  if (!face->memoryFont || !selectFace(face.get(), family.c_str()) ||
      !sameName(face->family, family.c_str())) {
    releaseFace(face.get());
    return nullptr;
  }
  return face.release();
}

void closeOutlineFace(OutlineFace* face) {
  if (!face) return;
  releaseFace(face);
  delete face;
}

const char* outlineFaceFamily(const OutlineFace* face) {
  return face ? face->family.c_str() : "";
}

bool outlineFaceHasChar(const OutlineFace* face, uint32_t code) {
  return face && code <= 255 && glyphIndex(face, code) != 0xFFFF;
}

GlyphShapeCache* glyphShapeCache(OutlineFace* face) {
  return &face->shapes;
}

void flattenFaceGlyph(OutlineFace* face, uint32_t code, float deviation, GlyphShape* shape) {
  if (glyphIndex(face, code) == 0xFFFF) return;
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  const UINT format = GGO_NATIVE | GGO_UNHINTED;
  const WCHAR c = static_cast<WCHAR>(ansiToUnicode(code));
  GLYPHMETRICS gm;
  const DWORD bytes = GetGlyphOutlineW(face->dc, c, format, &gm, 0, nullptr, &identity);
  if (bytes == GDI_ERROR) return;
  const double em = face->em;
  shape->present = true;
  shape->metrics.cellIncX = static_cast<float>(gm.gmCellIncX / em);
  shape->metrics.cellIncY = static_cast<float>(gm.gmCellIncY / em);
  if (bytes == 0) return;  // a blank glyph: an advance and nothing to draw

  std::vector<char> buffer(bytes);
  if (GetGlyphOutlineW(face->dc, c, format, &gm, bytes, buffer.data(), &identity) == GDI_ERROR)
    return;
  shape->metrics.blackBoxX = static_cast<float>(gm.gmBlackBoxX / em);
  shape->metrics.blackBoxY = static_cast<float>(gm.gmBlackBoxY / em);
  shape->metrics.originX = static_cast<float>(gm.gmptGlyphOrigin.x / em);
  shape->metrics.originY = static_cast<float>(gm.gmptGlyphOrigin.y / em);
  GlyphFlattener f(shape, deviation * em);
  for (DWORD at = 0; at + sizeof(TTPOLYGONHEADER) <= bytes;) {
    const TTPOLYGONHEADER* header = reinterpret_cast<const TTPOLYGONHEADER*>(&buffer[at]);
    if (header->dwType != TT_POLYGON_TYPE || header->cb == 0 || header->cb > bytes - at) break;
    walkContour(header, &f);
    at += header->cb;
  }
  for (double& v : shape->xy) v /= em;  // to em units
}
