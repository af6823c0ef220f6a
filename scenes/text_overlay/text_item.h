// One line of text written along a path: where its letters sit on the path,
// their placement frames, and which of them the logo scene shows.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"
#include "content/camera_path.h"
#include "render/outline_font.h"
#include "scenes/logo/letter_group.h"

constexpr int kTextItemCapacity = 128;  // letters, including room for the terminator

// The letters sit this far from the path, along the line's up direction: the
// offset path lies at twice the distance.
constexpr float kOffsetPathDistance = 25.0f;
// Path parameter ahead of a letter that gives its baseline direction.
constexpr double kBaselineLookAhead = 0.05;

struct TextItem {
  double start = 0;            // show time the line starts
  double end = 0;              // show time the ribbon reaches the end of the text's share
  float progress = 0;          // min(rawProgress, 1)
  float rawProgress = 0;       // (t - start) / (end - start), not clamped
  CameraPath* path = nullptr;  // key times on [0, 1]; shared by lines on the same path
  // The path moved by -kOffsetPathDistance along the line's up direction; a
  // copy of the path from the start, moved on the first update after start.
  std::unique_ptr<CameraPath> offsetPath;
  bool framed = false;  // offset path moved and letter frames built
  int letterCount = 0;
  Mat4 letterMatrices[kTextItemCapacity];
  char text[kTextItemCapacity] = {};
  double letterParameters[kTextItemCapacity] = {};  // position on the path, in [0, 1]
  int letterSlots[kTextItemCapacity] = {};          // index in the group, -1 while not shown
  LetterGroup* group = nullptr;
};

// Copies the text (at most kTextItemCapacity - 1 characters) and centres it
// on the path: letter j starts at (1 - spread) / 2 + spread * (widths before
// j) / (all widths), a letter's width being its glyph's origin x plus its
// cell increment x in `metrics` (indexed by character code).
void layOutText(TextItem& item, const char* text, float spread, const GlyphOutlineMetrics* metrics);

// Moves the offset path by -kOffsetPathDistance * up and builds each
// letter's frame: x along the path, y = up, z = x cross y, the origin halfway
// between the path and the offset path.
void frameLetters(TextItem& item, const Vec4& up);

// The letter's matrix translation one letter on, minus its own, by a
// quarter; zero for the last letter.
Vec4 letterSpacing(const TextItem& item, int j);
