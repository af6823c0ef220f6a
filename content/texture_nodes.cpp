// The generator nodes' rules.
#include "content/texture_nodes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Evaluates trees of image generators by recursion: a node's generate has its inputs fill either
// the caller's array or a scratch image of the same size, then combines the two in place. Images
// are row-major arrays of w * h pixels, indexed y * w + x. The nodes hold parameters and plain
// pointers to their inputs, and generate changes neither, so the images are the only thing passed
// between them. A failing input makes its parent return 1, except in AddNode, which carries on.
bool noTarget(uint16_t w, uint16_t h, const Vec4* pixels) {
  return (w == 0 && h == 0) || pixels == nullptr;
}

// A zeroed image the size of the target (start-up only, so allocating is fine).
std::vector<Vec4> scratch(uint16_t w, uint16_t h) {
  // The cast comes before the product because two uint16_t operands promote to int, which 65535 *
  // 65535 would overflow.
  return std::vector<Vec4>(static_cast<size_t>(w) * h);
}

// Start and end (exclusive) of a span given as fractions, kept inside the image.
int pixelBound(int size, float fraction) {
  // Truncates, so 512 * 0.025 = 12.8 gives 12 and 512 * 0.975 = 499.2 gives 499. As an exclusive
  // end, 499 makes 498 the last pixel covered.
  int v = static_cast<int>(size * fraction);
  return std::clamp(v, 0, size);
}

// The blur passes work on all four lanes (the compiler vectorises that) and
// write back only r, g, b: the output's alpha is never touched.
struct Lanes {
  float v[4] = {0, 0, 0, 0};
  void addScaled(const Vec4& p, float w) {
    v[0] += w * p.x;
    v[1] += w * p.y;
    v[2] += w * p.z;
    v[3] += w * p.w;
  }
};

// Dividing by the weight that really fell inside the image keeps the edges from darkening. The sum
// must not be zero; both passes skip that case before they get here.
void storeRgb(Vec4& out, const Lanes& acc, float sum) {
  out.x = acc.v[0] / sum;
  out.y = acc.v[1] / sum;
  out.z = acc.v[2] / sum;
}

// Taps k whose neighbour i + k - half lies inside 0 .. length - 1.
void tapRange(int i, int length, int taps, int* k0, int* k1) {
  // With 9 taps on a length of 10, half is 4: i = 0 gives taps 4 .. 8 (neighbours 0 .. 4), and i =
  // 9 gives taps 0 .. 4 (neighbours 5 .. 9).
  const int half = taps / 2;
  *k0 = std::max(0, half - i);
  *k1 = std::min(taps, length + half - i);
}

// The source and destination must be different arrays, since pixels further along the row still
// read the unblurred neighbours.
void blurHorizontal(const Vec4* src, Vec4* dst, int w, int h, const std::vector<float>& weights) {
  const int taps = static_cast<int>(weights.size());
  const int half = taps / 2;
  // The taps that fall inside and their weight depend on the column only.
  std::vector<int> k0(w), k1(w);
  std::vector<float> sum(w, 0.0f);
  for (int x = 0; x < w; ++x) {
    tapRange(x, w, taps, &k0[x], &k1[x]);
    for (int k = k0[x]; k < k1[x]; ++k) sum[x] += weights[k];
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (sum[x] == 0) continue;  // no tap with weight: leave the pixel
      // Shifted so that s[k] is the neighbour x + k - half. Only k0 .. k1 - 1 may be read through
      // it; other taps would land in a neighbouring row or outside the image.
      const Vec4* s = src + y * w + x - half;
      Lanes acc;
      for (int k = k0[x]; k < k1[x]; ++k) acc.addScaled(s[k], weights[k]);
      storeRgb(dst[y * w + x], acc, sum[x]);
    }
  }
}

// Row by row, so that every tap reads a whole contiguous source row.
void blurVertical(const Vec4* src, Vec4* dst, int w, int h, const std::vector<float>& weights) {
  const int taps = static_cast<int>(weights.size());
  const int half = taps / 2;
  // One accumulator per column, reused for each row, which is why it is cleared before the taps
  // are added.
  std::vector<Lanes> acc(w);
  for (int y = 0; y < h; ++y) {
    int k0, k1;
    tapRange(y, h, taps, &k0, &k1);
    // The clipped weight depends on the row only, so one sum serves all its columns.
    float sum = 0;
    for (int k = k0; k < k1; ++k) sum += weights[k];
    if (sum == 0) continue;
    std::fill(acc.begin(), acc.end(), Lanes());
    for (int k = k0; k < k1; ++k) {
      const Vec4* row = src + (y + k - half) * w;
      const float wk = weights[k];
      for (int x = 0; x < w; ++x) acc[x].addScaled(row[x], wk);
    }
    for (int x = 0; x < w; ++x) storeRgb(dst[y * w + x], acc[x], sum);
  }
}

// The factor is 0.33 rather than a third, so white (1, 1, 1) comes out as 0.99.
float luminance(const Vec4& p) {
  return (p.x + p.y + p.z) * 0.33f;
}

}  // namespace

int AddNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels) || !a || !b) return 1;
  std::vector<Vec4> sa = scratch(w, h);
  // b is drawn straight into the target, and only x, y and z are added to it afterwards, which is
  // how its alpha survives. The sums are not clamped and may exceed 1.
  b->generate(w, h, pixels);
  a->generate(w, h, sa.data());
  for (size_t i = 0; i < sa.size(); ++i) {
    pixels[i].x += sa[i].x;
    pixels[i].y += sa[i].y;
    pixels[i].z += sa[i].z;
  }
  return 0;
}

int SubtractNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels) || !a || !b) return 1;
  std::vector<Vec4> sb = scratch(w, h);
  // If a fails, b is not generated. If b fails, the target already holds a's image, so a caller
  // must not use the pixels after a result of 1.
  if (a->generate(w, h, pixels) != 0 || b->generate(w, h, sb.data()) != 0) return 1;
  for (size_t i = 0; i < sb.size(); ++i) {
    Vec4& p = pixels[i];
    p = Vec4(std::max(p.x - sb[i].x, 0.0f), std::max(p.y - sb[i].y, 0.0f),
             std::max(p.z - sb[i].z, 0.0f), std::max(p.w - sb[i].w, 0.0f));
  }
  return 0;
}

int MixNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels) || !a || !b) return 1;
  std::vector<Vec4> sb = scratch(w, h);
  if (a->generate(w, h, pixels) != 0 || b->generate(w, h, sb.data()) != 0) return 1;
  for (size_t i = 0; i < sb.size(); ++i) {
    Vec4& p = pixels[i];
    const Vec4& q = sb[i];
    // The alpha of a is the blend factor. With c = 0.5 and an alpha of 1 in b, the new alpha is 1
    // * 0.5 + 0.25 = 0.75.
    const float c = p.w;
    p = Vec4(p.x * c + q.x * (1 - c), p.y * c + q.y * (1 - c), p.z * c + q.z * (1 - c),
             q.w * (1 - c) + c * c);
  }
  return 0;
}

// Nine taps give 0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25, 0. Eight taps give the same list without
// the last zero, so an even count still blurs symmetrically.
float BlurNode::tapWeight(int k, int taps) {
  const int half = taps / 2;
  if (half == 0) return 1.0f;  // a one-tap blur copies
  return 1.0f - static_cast<float>(std::abs(k - half)) / half;
}

int BlurNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels) || !source) return 1;
  std::vector<Vec4> s = scratch(w, h);
  if (source->generate(w, h, s.data()) != 0) return 1;
  std::vector<float> weights(taps);
  for (int k = 0; k < taps; ++k) weights[k] = tapWeight(k, taps);

  if (horizontal) {
    blurHorizontal(s.data(), pixels, w, h, weights);
  } else {
    // Without the first pass the second must still see the source.
    for (size_t i = 0; i < s.size(); ++i) {
      pixels[i].x = s[i].x;
      pixels[i].y = s[i].y;
      pixels[i].z = s[i].z;
    }
  }
  // The vertical pass reads from s, so the result so far has to replace the source there;
  // otherwise the horizontal blur would be lost. The alpha copied along with it is never written
  // back.
  std::copy(pixels, pixels + s.size(), s.begin());
  if (vertical) blurVertical(s.data(), pixels, w, h, weights);
  return 0;
}

int NormalMapNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  constexpr float kSlope = 0.7f;
  if (noTarget(w, h, pixels) || !source) return 1;
  if (source->generate(w, h, pixels) != 0) return 1;
  // The loop below overwrites pixels while later pixels still need their neighbours' original
  // brightness, so it reads from this copy.
  std::vector<Vec4> s(pixels, pixels + static_cast<size_t>(w) * h);

  // The nine neighbour directions, normalised once (the centre stays zero).
  Vec4 dirs[9];
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      Vec4 d(static_cast<float>(dx), static_cast<float>(dy), 0, 0);
      d.normalize();
      dirs[(dy + 1) * 3 + dx + 1] = d;
    }
  }

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float centre = luminance(s[y * w + x]);
      // A flat area adds nothing to this start vector, which normalises to (0, 0, 1) and is stored
      // as (0.5, 0.5, 1). A smaller kSlope lengthens it and flattens the normals.
      Vec4 acc(0, 0, 1.0f / kSlope, 0);
      for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= h) continue;
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          if (nx < 0 || nx >= w) continue;
          const Vec4& d = dirs[(dy + 1) * 3 + dx + 1];
          // Positive when the neighbour is darker, so the normal leans towards darker pixels.
          // Neighbours outside the image are skipped, not wrapped round.
          const float diff = centre - luminance(s[ny * w + nx]);
          acc =
              Vec4(acc.x + d.x * diff, acc.y + d.y * diff, acc.z + d.z * diff, acc.w + d.w * diff);
        }
      }
      acc.normalize();
      pixels[y * w + x] =
          Vec4(acc.x * 0.5f + 0.5f, acc.y * 0.5f + 0.5f, acc.z * 0.5f + 0.5f, centre);
    }
  }
  return 0;
}

int BorderNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels) || !source) return 1;
  if (source->generate(w, h, pixels) != 0) return 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Replaces alpha as well as rgb. A width of 3 on 512 pixels covers columns 0 .. 2 and 509 ..
      // 511; once twice the width reaches either side's size, the whole image becomes the border
      // colour.
      if (x < width || x >= w - width || y < width || y >= h - width) pixels[y * w + x] = colour;
    }
  }
  return 0;
}

int FillNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels)) return 1;
  std::fill(pixels, pixels + static_cast<size_t>(w) * h, colour);
  return 0;
}

int EllipseNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels)) return 1;
  const int cxp = static_cast<int>(w * cx);
  const int cyp = static_cast<int>(h * cy);
  const int rxp = static_cast<int>(w * rx);
  const int ryp = static_cast<int>(h * ry);
  const float rx2 = static_cast<float>(rxp * rxp);
  const float ry2 = static_cast<float>(ryp * ryp);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The box is inclusive at both ends: centre 32 and radius 16 span columns 16 .. 48, so 33
      // pixels. The exact test below then runs only for pixels inside the box.
      bool in = x >= cxp - rxp && x <= cxp + rxp && y >= cyp - ryp && y <= cyp + ryp;
      if (in) {
        const float ex = static_cast<float>(cxp - x), ey = static_cast<float>(cyp - y);
        in = ex * ex / rx2 + ey * ey / ry2 <= 1.0f;  // a zero radius gives NaN: outside
      }
      pixels[y * w + x] = in ? inside : outside;
    }
  }
  return 0;
}

int RectNode::generate(uint16_t w, uint16_t h, Vec4* pixels) {
  if (noTarget(w, h, pixels)) return 1;
  // The whole target is cleared first because it may hold anything. An end at or before its start
  // leaves it entirely transparent black.
  std::fill(pixels, pixels + static_cast<size_t>(w) * h, Vec4(0, 0, 0, 0));
  const int xa = pixelBound(w, x0), xb = pixelBound(w, x1);
  const int ya = pixelBound(h, y0), yb = pixelBound(h, y1);
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) pixels[y * w + x] = colour;
  }
  return 0;
}
