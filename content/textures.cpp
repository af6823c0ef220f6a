// The node graphs and the noise sum behind the show's four textures.
#include "content/textures.h"

#include <vector>

#include "content/palette.h"
#include "content/random.h"
#include "content/texture_nodes.h"

namespace {

// The tile's inner rectangle: on 512 pixels, columns and rows 12 .. 498.
constexpr float kTileInner0 = 0.025f;
constexpr float kTileInner1 = 0.975f;

// Narrows to the size type of generate; values above 65535 would wrap.
uint16_t u16(int v) {
  return static_cast<uint16_t>(v);
}

}  // namespace

// The palette is read at the time of the call, so it must be filled before.
void generateSprite(TextureImage& image) {
  const Vec4& p0 = palette[0];
  // The outside alpha of 5 never reaches the image: the blur keeps its alpha.
  EllipseNode disc(0.5f, 0.5f, 0.25f, 0.25f, palette[6],
                   Vec4(p0.x * 5, p0.y * 5, p0.z * 5, p0.w * 5));
  // With 28 taps half is 14 and tap 0 weighs nothing, so each pass reaches 13 pixels to either
  // side.
  BlurNode soft(&disc, 28, 1, 1);
  soft.generate(u16(image.width), u16(image.height), image.pixels.get());
}

// The output pointer advances once per voxel, so the loop nesting alone fixes the layout: voxel
// (x, y, z) is at (z * 64 + y) * 64 + x.
void generateNoiseVolume(float* voxels) {
  float* out = voxels;
  for (int z = 0; z < kNoiseSize; ++z) {
    for (int y = 0; y < kNoiseSize; ++y) {
      for (int x = 0; x < kNoiseSize; ++x) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y),
                    fz = static_cast<float>(z);
        // The four terms are summed unweighted. The final scaling maps a sum of -4 to 0, 0 to 0.5
        // and 4 to 1.
        float sum = simplexNoise(0.77f * fx, 0.77f * fy, 0.77f * fz);
        sum += simplexNoise(0.37f * fx, 0.37f * fy, 0.37f * fz);
        sum += simplexNoise(0.17f * fx, 0.17f * fy, 0.17f * fz);
        sum += simplexNoise(0.7f * fx, 0.7f * fy, 0.7f * fz);
        *out++ = (sum * 0.5f + 2.0f) * 0.25f;
      }
    }
  }
}

// The nodes point at one another on the stack, so they must all live until b2.generate returns;
// nothing is drawn before that call.
void generateTileColor(TextureImage& image) {
  const uint16_t w = u16(image.width), h = u16(image.height);
  FillNode base(palette[1]);
  RectNode inner(kTileInner0, kTileInner0, kTileInner1, kTileInner1, palette[3]);
  AddNode g1(&base, &inner);
  BlurNode b1(&g1, 64, 1, 1);
  FillNode light(palette[5]);
  RectNode hole(kTileInner0, kTileInner0, kTileInner1, kTileInner1, palette[0]);
  SubtractNode g2(&light, &hole);
  MixNode m(&g2, &b1);
  BorderNode e(&m, Vec4(0.45f, 0.45f, 0.45f, 1), 3);
  BlurNode b2(&e, 9, 1, 1);
  b2.generate(w, h, image.pixels.get());

  // The last blur leaves the image's alpha alone, so alpha is filled separately from the red
  // channel of an unblurred rectangle.
  std::vector<Vec4> mask(static_cast<size_t>(w) * h);
  RectNode alpha(kTileInner0, kTileInner0, kTileInner1, kTileInner1, palette[6]);
  alpha.generate(w, h, mask.data());
  for (size_t i = 0; i < mask.size(); ++i) image.pixels[i].w = mask[i].x;
}

void generateTileNormals(TextureImage& image) {
  FillNode white(Vec4(1, 1, 1, 1));
  RectNode inner(kTileInner0, kTileInner0, kTileInner1, kTileInner1, Vec4(1, 1, 1, 0));
  // Leaves rgb 0 inside the rectangle and 1 on the rim; the blur turns that step into a slope the
  // normals can follow.
  SubtractNode rim(&white, &inner);
  BlurNode soft(&rim, 8, 1, 1);
  NormalMapNode normals(&soft);
  normals.generate(u16(image.width), u16(image.height), image.pixels.get());
}
