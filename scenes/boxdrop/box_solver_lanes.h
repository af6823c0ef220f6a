// The box constraint solver run on several boxes side by side.
//
// A box's constraints only move that box's corners, so boxes are independent
// of each other while each box's constraints are still visited one after the
// other in their fixed order. The lane forms below solve four or eight
// consecutive boxes at once, one box per lane, with exactly the arithmetic of
// the one-box form (the library builds without contraction into fused
// multiply-adds), so every lane ends bit for bit where solving its box alone
// would have.
//
// The lanes leave out the corners' w: it is +0 on every particle (boxes
// start with w = 0, and every phase adds only differences of w, scaled, so
// it stays +0), and then the one-box form's w terms add +0 to the squared
// length and move w by ±0, which changes no bit.
#pragma once

#include <cmath>

#include "base/math.h"

// Two solver passes over the constraints of boxes firstBox ... firstBox + 3
// (or + 7). Particles are the simulation's array (corner k of box b at
// 8b + k); restLengths is constraint-major: constraint c of box b at
// c * restStride + b.
void solveBoxesLanes4(Vec4* particles, const float* restLengths, int restStride, int firstBox);
void solveBoxesLanes8(Vec4* particles, const float* restLengths, int restStride, int firstBox);

// The eight-lane form is built for AVX2 on x86: call it only where this
// says the processor has it.
bool boxLanes8Available();

// One constraint in the one-box form: both corners move half the error along
// the line between them, the error divided by the squared length (which
// makes the boxes soft).
inline void solveConstraint(Vec4& a, Vec4& b, float rest) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z, dw = b.w - a.w;
  const float q = ((dx * dx + dy * dy) + dz * dz) + dw * dw;
  const float f = (std::sqrt(q) - rest) / q;
  const float k = 0.5f * f;
  const float cx = dx * k, cy = dy * k, cz = dz * k, cw = dw * k;
  a.x += cx;
  a.y += cy;
  a.z += cz;
  a.w += cw;
  b.x -= cx;
  b.y -= cy;
  b.z -= cz;
  b.w -= cw;
}
