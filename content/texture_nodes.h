// The generator nodes of the procedural 2-D textures.
//
// Each node fills the caller's width x height RGBA float array; combining
// nodes generate their inputs into scratch images first. A graph is built on
// the stack, generated once and thrown away. `generate` returns 0 on success
// and 1 on failure: no size, no pixel array, or (for combining nodes) an
// absent input.
#pragma once

#include <cstdint>

#include "base/math.h"

class TextureNode {
 public:
  virtual int generate(uint16_t width, uint16_t height, Vec4* pixels) = 0;
  virtual ~TextureNode() = default;
};

// rgb = b + a; alpha stays b's. The inputs' results are ignored.
class AddNode : public TextureNode {
 public:
  AddNode(TextureNode* a, TextureNode* b) : a(a), b(b) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  TextureNode* a;
  TextureNode* b;
};

// Every component, alpha included, = max(a - b, 0).
class SubtractNode : public TextureNode {
 public:
  SubtractNode(TextureNode* a, TextureNode* b) : a(a), b(b) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  TextureNode* a;
  TextureNode* b;
};

// `a` over `b` by a's alpha c; alpha = b.alpha (1 - c) + c².
class MixNode : public TextureNode {
 public:
  MixNode(TextureNode* a, TextureNode* b) : a(a), b(b) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  TextureNode* a;
  TextureNode* b;
};

// Separable triangle filter over rgb. The output's alpha is never written:
// it keeps whatever the caller's array held, the source's alpha is dropped.
class BlurNode : public TextureNode {
 public:
  BlurNode(TextureNode* source, uint8_t taps, uint8_t horizontal, uint8_t vertical)
      : source(source), taps(taps), horizontal(horizontal), vertical(vertical) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  // Weight of tap k: 1 - |k - half| / half with half = taps / 2.
  static float tapWeight(int k, int taps);

  TextureNode* source;
  uint8_t taps;
  uint8_t horizontal;
  uint8_t vertical;
};

// Normals from the source's brightness (slope factor 0.7), packed to [0, 1];
// alpha carries the brightness.
class NormalMapNode : public TextureNode {
 public:
  explicit NormalMapNode(TextureNode* source) : source(source) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  TextureNode* source;
};

// The source with a frame of `width` pixels in `colour`.
class BorderNode : public TextureNode {
 public:
  BorderNode(TextureNode* source, const Vec4& colour, int width)
      : source(source), colour(colour), width(width) {}
  int generate(uint16_t w, uint16_t h, Vec4* pixels) override;
  TextureNode* source;
  Vec4 colour;
  int width;
};

class FillNode : public TextureNode {
 public:
  explicit FillNode(const Vec4& colour) : colour(colour) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  Vec4 colour;
};

// Centre and radii are fractions of the size, truncated to whole pixels.
class EllipseNode : public TextureNode {
 public:
  EllipseNode(float cx, float cy, float rx, float ry,
              const Vec4& inside = Vec4(1.0f, 0.4f, 0.3f, 1.0f),
              const Vec4& outside = Vec4(0, 0, 0, 0))
      : cx(cx), cy(cy), rx(rx), ry(ry), inside(inside), outside(outside) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  float cx, cy, rx, ry;
  Vec4 inside;
  Vec4 outside;
};

// Transparent black with a rectangle (fractions of the size, end exclusive).
class RectNode : public TextureNode {
 public:
  RectNode(float x0, float y0, float x1, float y1, const Vec4& colour)
      : x0(x0), y0(y0), x1(x1), y1(y1), colour(colour) {}
  int generate(uint16_t width, uint16_t height, Vec4* pixels) override;
  float x0, y0, x1, y1;
  Vec4 colour;
};
