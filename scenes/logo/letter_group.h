// A group of 3-D letters: one glyph of the bold solid face per letter, each
// with its own placement, size and dissolve threshold.
//
// Other scenes fill the groups (the box drop hangs its letters on the tree,
// the text overlay writes its lines letter by letter); the logo scene draws
// every group in its list and lowers the thresholds of fading groups.
#pragma once

#include <cstdint>

#include "base/math.h"

constexpr int kLetterGroupCapacity = 256;

struct LetterGroup {
  int key = 0;             // every group of the show has key 0, which is what gets drawn
  int count = 0;           // letters in use
  bool fades = false;      // whether update lowers the thresholds
  float fadeRate = 1.0f;   // threshold units per second
  float fadeFloor = 0.0f;  // lowest threshold a fade reaches

  uint8_t characters[kLetterGroupCapacity] = {};
  Mat4 matrices[kLetterGroupCapacity];       // letter to world
  Mat4 startMatrices[kLetterGroupCapacity];  // as added
  Vec4 sizes[kLetterGroupCapacity];          // scale of the em-sized glyph per axis
  Vec4 startSizes[kLetterGroupCapacity];
  float thresh[kLetterGroupCapacity] = {};      // 0 = solid, towards 1 burnt away
  float shown[kLetterGroupCapacity] = {};       // 0 = not drawn in any pass
  float appearTime[kLetterGroupCapacity] = {};  // show time, written by the text overlay

  // Appends a solid, shown letter and returns its index. The glyph sits on
  // its baseline, so the letter is lowered by 0.4 of its height along the
  // world's y axis to centre it on the given point.
  int addLetter(uint8_t character, const Mat4& matrix, const Vec4& size);
  // The letter's translation plus half its size.
  Vec4 letterCentre(int index) const;
  // One step of the fade: thresholds fall by dt * fadeRate, down to fadeFloor.
  void fade(double dt);
};
