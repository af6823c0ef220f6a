// Laying a line out on its path and framing its letters.
#include "scenes/text_overlay/text_item.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kSpacingShare = 0.25f;

float width(const GlyphOutlineMetrics* metrics, char c) {
  const GlyphOutlineMetrics& m = metrics[static_cast<unsigned char>(c)];
  return m.originX + m.cellIncX;
}

// Clearing w first keeps it out of the length and leaves the matrix columns built from the result
// with a zero w.
Vec4 direction(Vec4 v) {
  v.w = 0;
  v.normalize();
  return v;
}

Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0);
}

// Adds one shift to each key in place, so the curve moves as a whole. A component that is not a
// track, or holds none, stays where it is.
void moveValues(ValueSource* component, float shift) {
  auto* track = dynamic_cast<TrackValue*>(component);
  if (!track || !track->track) return;
  SplineTrack& t = *track->track;
  for (uint16_t i = 0; i < t.count; ++i) t.keys[i].value += shift;
}

}  // namespace

void layOutText(TextItem& item, const char* text, float spread,
                const GlyphOutlineMetrics* metrics) {
  // Longer text is cut silently to 127 characters, which leaves room for the terminator.
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(kTextItemCapacity - 1));
  std::memcpy(item.text, text, n);
  item.text[n] = '\0';
  item.letterCount = static_cast<int>(n);
  float total = 0;
  for (size_t j = 0; j < n; ++j) total += width(metrics, text[j]);
  float before = 0;
  for (size_t j = 0; j < n; ++j) {
    // With spread 0.5 and widths 1, 1 and 2 the letters start at 0.25, 0.375 and 0.5, and the last
    // one ends at 0.75.
    item.letterParameters[j] = (1.0 - spread) * 0.5 + spread * (before / total);
    item.letterSlots[j] = -1;
    item.letterMatrices[j] = Mat4();
    before += width(metrics, text[j]);
  }
}

void frameLetters(TextItem& item, const Vec4& up) {
  CameraPath& offset = *item.offsetPath;
  // The shift adds to whatever the keys already hold, so a second call would move the path again;
  // `framed` keeps the scene to one call per line.
  moveValues(offset.x, -kOffsetPathDistance * up.x);
  moveValues(offset.y, -kOffsetPathDistance * up.y);
  moveValues(offset.z, -kOffsetPathDistance * up.z);
  for (int j = 0; j < item.letterCount; ++j) {
    const double u = item.letterParameters[j];
    const Vec4 a = item.path->value(u, 0);
    const Vec4 b = offset.value(u, 0);
    const Vec4 c = item.path->value(u + kBaselineLookAhead, 0);
    // The offset path lies 25 units against up, so a - b points along up whatever the path does
    // here.
    const Vec4 y = direction(Vec4(a.x - b.x, a.y - b.y, a.z - b.z, 0));
    const Vec4 x = direction(Vec4(c.x - a.x, c.y - a.y, c.z - a.z, 0));
    const Vec4 z = direction(cross(x, y));
    Mat4& m = item.letterMatrices[j];
    m.identity();
    m.setColumn(0, x);
    m.setColumn(1, y);
    m.setColumn(2, z);
    // The midpoint puts the letter's origin 12.5 units from the path.
    m.setTranslation((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  }
  item.framed = true;
}

Vec4 letterSpacing(const TextItem& item, int j) {
  if (j + 1 >= item.letterCount) return Vec4();
  const Vec4 p = item.letterMatrices[j].translation();
  const Vec4 q = item.letterMatrices[j + 1].translation();
  return Vec4((q.x - p.x) * kSpacingShare, (q.y - p.y) * kSpacingShare, (q.z - p.z) * kSpacingShare,
              (q.w - p.w) * kSpacingShare);
}
