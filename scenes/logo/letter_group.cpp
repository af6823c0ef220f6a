// Letters of a group: adding, centre and the threshold fade.
#include "scenes/logo/letter_group.h"

#include <algorithm>
#include <cassert>

namespace {
constexpr float kBaselineDrop = 0.4f;  // of the letter's height
}

// The caller must keep count below 256, since n indexes every array directly.
int LetterGroup::addLetter(uint8_t character, const Mat4& matrix, const Vec4& size) {
  assert(count < kLetterGroupCapacity && "letter groups hold at most 256 letters");
  const int n = count;
  Mat4 placed = matrix;
  // Element 13 is the y translation: a size.y of 50 lowers the letter by 20.
  placed.m[13] -= size.y * kBaselineDrop;
  characters[n] = character;
  thresh[n] = 0.0f;
  matrices[n] = placed;
  // Copied after the drop, so the start matrix already includes it.
  startMatrices[n] = placed;
  sizes[n] = size;
  startSizes[n] = size;
  shown[n] = 1.0f;
  appearTime[n] = 0.0f;
  count = n + 1;
  return n;
}

Vec4 LetterGroup::letterCentre(int index) const {
  const Vec4 t = matrices[index].translation();
  const Vec4& s = sizes[index];
  return Vec4(t.x + s.x * 0.5f, t.y + s.y * 0.5f, t.z + s.z * 0.5f, t.w + s.w * 0.5f);
}

void LetterGroup::fade(double dt) {
  const float step = static_cast<float>(dt * fadeRate);
  // With a step of 0.1 and a floor of 0, a threshold of 0.05 ends at 0, not -0.05.
  for (int i = 0; i < count; ++i) thresh[i] = std::max(thresh[i] - step, fadeFloor);
}
