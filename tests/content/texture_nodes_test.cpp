// The texture nodes' rules and failure cases, and the four generated images.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/palette.h"
#include "content/random.h"
#include "content/texture_nodes.h"
#include "content/textures.h"

namespace {

// An image of known pixels, for nodes that read inputs.
class Pattern : public TextureNode {
 public:
  explicit Pattern(std::vector<Vec4> px) : px(std::move(px)) {}
  // The requested size is ignored and the whole vector is copied, so a test must ask for an image
  // with at least as many pixels as the pattern holds. Any pixels beyond the pattern keep what the
  // caller had there.
  int generate(uint16_t, uint16_t, Vec4* pixels) override {
    std::copy(px.begin(), px.end(), pixels);
    return 0;
  }
  std::vector<Vec4> px;
};

// Reports failure, a result of 1, without touching the pixels, so a test can see whether a node
// passes on its input's result.
class Failing : public TextureNode {
 public:
  int generate(uint16_t, uint16_t, Vec4*) override { return 1; }
};

std::vector<Vec4> image(int w, int h, const Vec4& fill) {
  return std::vector<Vec4>(static_cast<size_t>(w) * h, fill);
}

void expectPixel(const Vec4& p, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(p.x, r);
  EXPECT_FLOAT_EQ(p.y, g);
  EXPECT_FLOAT_EQ(p.z, b);
  EXPECT_FLOAT_EQ(p.w, a);
}

}  // namespace

// A result of 1 means failure and 0 success. The last call shows that the same nodes do work at
// 2x2, so the two failures come from the arguments and not from how the nodes were built.
TEST(TextureNodes, EveryNodeFailsWithoutSizeOrPixels) {
  FillNode fill(Vec4(1, 1, 1, 1));
  RectNode rect(0, 0, 1, 1, Vec4(1, 1, 1, 1));
  EllipseNode ellipse(0.5f, 0.5f, 0.25f, 0.25f);
  AddNode add(&fill, &fill);
  SubtractNode sub(&fill, &fill);
  MixNode mix(&fill, &fill);
  BlurNode blur(&fill, 4, 1, 1);
  NormalMapNode normals(&fill);
  BorderNode border(&fill, Vec4(), 1);
  TextureNode* nodes[] = {&fill, &rect, &ellipse, &add, &sub, &mix, &blur, &normals, &border};
  Vec4 px[4];
  for (TextureNode* n : nodes) {
    EXPECT_EQ(n->generate(0, 0, px), 1);
    EXPECT_EQ(n->generate(2, 2, nullptr), 1);
    EXPECT_EQ(n->generate(2, 2, px), 0);
  }
}

TEST(TextureNodes, CombiningNodesFailOnAbsentOrFailingInputs) {
  FillNode fill(Vec4(1, 1, 1, 1));
  Failing bad;
  Vec4 px[4];
  EXPECT_EQ(AddNode(nullptr, &fill).generate(2, 2, px), 1);
  EXPECT_EQ(AddNode(&bad, &bad).generate(2, 2, px), 0);  // Add ignores its inputs' results
  EXPECT_EQ(SubtractNode(&bad, &fill).generate(2, 2, px), 1);
  EXPECT_EQ(SubtractNode(&fill, &bad).generate(2, 2, px), 1);
  EXPECT_EQ(MixNode(&fill, &bad).generate(2, 2, px), 1);
  EXPECT_EQ(MixNode(nullptr, &fill).generate(2, 2, px), 1);
  EXPECT_EQ(BlurNode(&bad, 4, 1, 1).generate(2, 2, px), 1);
  EXPECT_EQ(NormalMapNode(&bad).generate(2, 2, px), 1);
  EXPECT_EQ(BorderNode(&bad, Vec4(), 1).generate(2, 2, px), 1);
  EXPECT_EQ(BorderNode(nullptr, Vec4(), 1).generate(2, 2, px), 1);
}

// Colours add up, 0.1 + 0.5 = 0.6 in red, but alpha is taken from the second input alone: 0.25,
// not 0.9 + 0.25.
TEST(TextureNodes, AddKeepsBsAlpha) {
  Pattern a({Vec4(0.1f, 0.2f, 0.3f, 0.9f)}), b({Vec4(0.5f, 0.5f, 0.5f, 0.25f)});
  Vec4 px;
  AddNode(&a, &b).generate(1, 1, &px);
  expectPixel(px, 0.6f, 0.7f, 0.8f, 0.25f);
}

// Alpha is subtracted like the colours, 1 - 0.5 = 0.5, so an image minus itself ends up fully
// transparent. Green would be 0.2 - 0.5 = -0.3 and is held at 0.
TEST(TextureNodes, SubtractClampsEveryComponentAtZero) {
  Pattern a({Vec4(0.5f, 0.2f, 1, 1)}), b({Vec4(0.25f, 0.5f, 0, 0.5f)});
  Vec4 px;
  SubtractNode(&a, &b).generate(1, 1, &px);
  expectPixel(px, 0.25f, 0, 1, 0.5f);
  SubtractNode(&a, &a).generate(1, 1, &px);
  expectPixel(px, 0, 0, 0, 0);
}

TEST(TextureNodes, MixByTheFirstInputsAlpha) {
  struct Case {
    Vec4 a, b, expected;
  };
  const Case cases[] = {
      {Vec4(0.2f, 0.4f, 0.6f, 1), Vec4(1, 1, 1, 0.3f), Vec4(0.2f, 0.4f, 0.6f, 1)},  // opaque a
      {Vec4(0.2f, 0.4f, 0.6f, 0), Vec4(1, 0.5f, 0, 0.3f), Vec4(1, 0.5f, 0, 0.3f)},  // clear a
      {Vec4(1, 0, 0, 0.5f), Vec4(0, 1, 0, 1), Vec4(0.5f, 0.5f, 0, 0.75f)},  // 1 * 0.5 + 0.25
  };
  for (const Case& c : cases) {
    Pattern a({c.a}), b({c.b});
    Vec4 px;
    MixNode(&a, &b).generate(1, 1, &px);
    expectPixel(px, c.expected.x, c.expected.y, c.expected.z, c.expected.w);
  }
}

// The weight is 1 at tap n / 2 and falls linearly to 0 at tap 0: for 8 taps, tap 1 gives 1 - 3 / 4
// = 0.25. The triangle is lopsided, as the last tap, 7, still weighs 0.25.
TEST(TextureNodes, BlurWeightsAreATriangle) {
  const float expected[] = {0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f};
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(BlurNode::tapWeight(k, 8), expected[k]) << k;
  EXPECT_FLOAT_EQ(BlurNode::tapWeight(14, 28), 1);
  EXPECT_FLOAT_EQ(BlurNode::tapWeight(0, 28), 0);
}

// The image is only 23 pixels high, fewer than the 28 taps, so in the middle rows the window hangs
// over both ends at once. Dividing by the weights that fall inside is what keeps the grey
// unchanged there.
TEST(TextureNodes, BlurKeepsAUniformImageUniformUpToTheEdges) {
  FillNode grey(Vec4(0.3f, 0.6f, 0.9f, 0.1f));
  auto px = image(37, 23, Vec4(0, 0, 0, 1));
  BlurNode(&grey, 28, 1, 1).generate(37, 23, px.data());
  for (const Vec4& p : px) {
    ASSERT_NEAR(p.x, 0.3f, 1e-6);
    ASSERT_NEAR(p.y, 0.6f, 1e-6);
    ASSERT_NEAR(p.z, 0.9f, 1e-6);
    ASSERT_EQ(p.w, 1);  // the caller's alpha, not the source's
  }
}

TEST(TextureNodes, BlurRenormalisesAtTheEdge) {
  // A row 0, 0, 0, 8, 0 ... with taps 4 (half 2, weights 0, .5, 1, .5): at
  // x = 0 the taps at -2 and -1 fall outside and only weights 1 and .5 count.
  std::vector<Vec4> row(6, Vec4(0, 0, 0, 0));
  row[1] = Vec4(8, 8, 8, 0);
  Pattern src(row);
  auto px = image(6, 1, Vec4(0, 0, 0, 0.5f));
  // The last two arguments switch on the horizontal and the vertical pass. At x = 0 the sum is 1 *
  // 0 + 0.5 * 8 = 4 over a weight of 1.5. At x = 3 the bright pixel lies two to the left, where
  // the weight is 0, so nothing of it arrives.
  BlurNode(&src, 4, 1, 0).generate(6, 1, px.data());
  EXPECT_FLOAT_EQ(px[0].x, 0.5f * 8 / 1.5f);
  EXPECT_FLOAT_EQ(px[1].x, 8 / 2.0f);
  EXPECT_FLOAT_EQ(px[2].x, 0.5f * 8 / 2.0f);
  EXPECT_FLOAT_EQ(px[3].x, 0);
  EXPECT_EQ(px[0].w, 0.5f);
}

TEST(TextureNodes, BlurInOneDirectionOnlyStillBlursTheSource) {
  std::vector<Vec4> col(5, Vec4(0, 0, 0, 0));
  col[2] = Vec4(4, 4, 4, 0);
  Pattern src(col);
  auto px = image(1, 5, Vec4(9, 9, 9, 1));  // stale caller content must not leak in
  // With the horizontal pass off, the vertical one must read the source itself. Row 2 gets 1 * 4 /
  // 2 = 2 and row 1 gets 0.5 * 4 / 2 = 1; a leftover 9 would show in either.
  BlurNode(&src, 4, 0, 1).generate(1, 5, px.data());
  EXPECT_FLOAT_EQ(px[2].x, 2);
  EXPECT_FLOAT_EQ(px[1].x, 1);
  EXPECT_FLOAT_EQ(px[0].x, 0);
}

TEST(TextureNodes, BorderRectAndEllipseFollowTheirPixelRules) {
  FillNode fill(Vec4(1, 1, 1, 1));
  auto px = image(8, 6, Vec4());
  BorderNode(&fill, Vec4(0, 0, 0, 0.5f), 2).generate(8, 6, px.data());
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool rim = x < 2 || x >= 6 || y < 2 || y >= 4;
      ASSERT_EQ(px[y * 8 + x].w, rim ? 0.5f : 1) << x << "," << y;
    }
  }
  // Edges are fractions of the size and the far edge is excluded: x runs from 0.25 * 8 = 2 up to
  // but not including 6, y from 0.5 * 6 = 3. The buffer still holds the border image, so the zeros
  // outside also show that the node overwrites every pixel.
  RectNode(0.25f, 0.5f, 0.75f, 1, Vec4(1, 1, 1, 1)).generate(8, 6, px.data());
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool in = x >= 2 && x < 6 && y >= 3;
      ASSERT_EQ(px[y * 8 + x].w, in ? 1 : 0) << x << "," << y;
    }
  }
  // 9x9, centre 4, radius 2: the disc's row through the centre is x 2..6.
  auto disc = image(9, 9, Vec4());
  // Alpha 3 marks the outside colour, so it can't be mistaken for the fill's 1. A pixel exactly on
  // the radius counts as inside, while the box corner (2, 2) gives 4 / 4 + 4 / 4 = 2, beyond the
  // limit of 1.
  EllipseNode(0.5f, 0.5f, 0.25f, 0.25f, Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 3))
      .generate(9, 9, disc.data());
  for (int x = 0; x < 9; ++x) EXPECT_EQ(disc[4 * 9 + x].w, (x >= 2 && x <= 6) ? 1 : 3) << x;
  EXPECT_EQ(disc[2 * 9 + 2].w, 3);  // the box's corner is outside the ellipse
}

// Normals are stored as n * 0.5 + 0.5, so straight up (0, 0, 1) becomes (0.5, 0.5, 1). Alpha
// carries the brightness, the sum of the three colours times 0.33.
TEST(TextureNodes, NormalMapOfAFlatImagePointsStraightUp) {
  FillNode flat(Vec4(0.5f, 0.5f, 0.5f, 1));
  auto px = image(4, 4, Vec4());
  NormalMapNode(&flat).generate(4, 4, px.data());
  for (const Vec4& p : px) {
    ASSERT_FLOAT_EQ(p.x, 0.5f);
    ASSERT_FLOAT_EQ(p.y, 0.5f);
    ASSERT_FLOAT_EQ(p.z, 1);
    ASSERT_FLOAT_EQ(p.w, 1.5f * 0.33f);
  }
}

TEST(TextureNodes, NormalMapLeansAwayFromBrightNeighbours) {
  // Brightness rises with x: normals tilt toward -x, not along y.
  std::vector<Vec4> ramp;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) ramp.push_back(Vec4(0.1f * x, 0.1f * x, 0.1f * x, 1));
  Pattern src(ramp);
  auto px = image(3, 3, Vec4());
  NormalMapNode(&src).generate(3, 3, px.data());
  // Index 4 is the centre of the 3x3 image, the one pixel with neighbours on all sides, so edge
  // handling plays no part.
  const Vec4& c = px[4];
  EXPECT_LT(c.x, 0.5f);
  EXPECT_NEAR(c.y, 0.5f, 1e-6);
  EXPECT_GT(c.z, 0.5f);
}

class GeneratedTextures : public ::testing::Test {
 protected:
  // Runs before each test, so none of them relies on an earlier test having filled the palette.
  void SetUp() override { fillPalette(); }
};

TEST_F(GeneratedTextures, SpriteIsASoftWhiteDiscWithAlphaOne) {
  TextureImage sprite(kSpriteSize, kSpriteSize);
  generateSprite(sprite);
  for (int i = 0; i < kSpriteSize * kSpriteSize; ++i) ASSERT_EQ(sprite.pixels[i].w, 1);
  EXPECT_GT(sprite.at(32, 32).x, 0.95f);
  EXPECT_LT(sprite.at(0, 0).x, 0.01f);
  EXPECT_GT(sprite.at(32, 20).x, sprite.at(32, 12).x);  // soft fall-off
  EXPECT_GT(sprite.at(32, 12).x, 0.0f);
}

TEST_F(GeneratedTextures, TileAlphaIsOneInsideRowsAndColumns12To498) {
  TextureImage tile(kTileSize, kTileSize);
  generateTileColor(tile);
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const bool inside = x >= 12 && x <= 498 && y >= 12 && y <= 498;
      ASSERT_EQ(tile.at(x, y).w, inside ? 1 : 0) << x << "," << y;
    }
  }
  // The rim line is bright, the inside darker (blurred base and inner face).
  EXPECT_GT(tile.at(256, 6).x, tile.at(256, 256).x);
}

// A stored 0.5 means no tilt. Brightness drops from the rim inward, so the left side leans toward
// +x, the right side toward -x and the top toward +y, the same sign rule as in the ramp test
// above.
TEST_F(GeneratedTextures, TileNormalsSlopeAtTheRim) {
  TextureImage normals(kTileSize, kTileSize);
  generateTileNormals(normals);
  const Vec4& centre = normals.at(256, 256);
  EXPECT_NEAR(centre.x, 0.5f, 1e-6);
  EXPECT_NEAR(centre.z, 1, 1e-6);
  EXPECT_LT(centre.w, 0.01f);             // dark inside
  EXPECT_GT(normals.at(256, 2).w, 0.9f);  // bright rim
  // The surface falls from the bright rim inward: normals lean toward the middle.
  EXPECT_GT(normals.at(13, 256).x, 0.55f);
  EXPECT_LT(normals.at(498, 256).x, 0.45f);
  EXPECT_GT(normals.at(256, 13).y, 0.55f);
}

TEST_F(GeneratedTextures, NoiseVolumeStaysNearOneHalf) {
  std::vector<float> v(kNoiseSize * kNoiseSize * kNoiseSize);
  generateNoiseVolume(v.data());
  double sum = 0;
  // The start values are swapped on purpose: any voxel between 0 and 1 narrows them at once.
  float lo = 1, hi = 0;
  for (float f : v) {
    sum += f;
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  EXPECT_NEAR(sum / v.size(), 0.5, 0.05);
  EXPECT_GT(lo, 0.0f);
  EXPECT_LT(hi, 1.0f);
  EXPECT_GT(hi - lo, 0.4f);
  // x runs fastest: voxel (3, 5, 7) holds the four octaves at that point.
  const float x = 3, y = 5, z = 7;
  float n = simplexNoise(0.77f * x, 0.77f * y, 0.77f * z);
  n += simplexNoise(0.37f * x, 0.37f * y, 0.37f * z);
  n += simplexNoise(0.17f * x, 0.17f * y, 0.17f * z);
  n += simplexNoise(0.7f * x, 0.7f * y, 0.7f * z);
  // Four octaves of about -1 to 1 sum to -4 to 4, which this maps onto 0 to 1: a sum of 0 gives 2
  // * 0.25 = 0.5, the mean expected above.
  EXPECT_FLOAT_EQ(v[3 + kNoiseSize * (5 + kNoiseSize * 7)], (n * 0.5f + 2) * 0.25f);
}
