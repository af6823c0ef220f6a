// The four textures as GL objects, read back, and written as PNG to look at.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <vector>

#include "content/palette.h"
#include "content/textures.h"
#include "render/show_textures.h"
#include "tests/render/content_gl.h"

namespace {

// Builds the show's textures once, reads them back from GL and compares them with the images and
// noise they came from. The fixture fills the palette and builds the textures before the first
// test, and later tests share the result through `showTextures`. The last test writes pictures for
// viewing and checks only that the files could be written.
class TextureUploadTest : public ContentGlTest {
 protected:
  void SetUp() override {
    ContentGlTest::SetUp();
    // Shared by all tests of the process. A failed ASSERT returns before the flag is set, so the
    // next test tries to build again.
    static bool built = false;
    if (!built) {
      fillPalette();
      ASSERT_TRUE(buildTextures());
    }
    built = true;
  }
};

// Level 0 of a 2-D texture against the image it was made from.
void expectTextureHolds(const TextureImage& image) {
  ASSERT_TRUE(glIsTexture(image.glName));
  glBindTexture(GL_TEXTURE_2D, image.glName);
  GLint w = 0, h = 0, mipmaps = 0, minFilter = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, image.width);
  EXPECT_EQ(h, image.height);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &mipmaps);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(mipmaps, 1);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
  GLint lastLevelWidth = 0;
  // Level 1 has half the width of level 0 only if the smaller levels exist.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &lastLevelWidth);
  EXPECT_EQ(lastLevelWidth, image.width / 2);  // mip-maps were generated
  std::vector<float> px(4 * static_cast<size_t>(w) * h);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
  int far = 0;
  for (int i = 0; i < w * h; ++i) {
    const Vec4& p = image.pixels[i];
    const float want[4] = {p.x, p.y, p.z, p.w};
    // Counts channels that are off by more than one 8-bit step, so a bad texture gives one failure
    // with a number instead of one for each texel.
    for (int k = 0; k < 4; ++k) far += std::abs(px[4 * i + k] - want[k]) > 1.0f / 255;
  }
  EXPECT_EQ(far, 0);
}

}  // namespace

TEST_F(TextureUploadTest, TwoDimensionalTexturesHoldTheirImages) {
  expectTextureHolds(showTextures.spriteTexture);
  expectTextureHolds(showTextures.tileColorTexture);
  expectTextureHolds(showTextures.tileNormalTexture);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureUploadTest, NoiseVolumeIsARepeatingRedVolume) {
  ASSERT_TRUE(glIsTexture(showTextures.noiseVolumeTexture));
  glBindTexture(GL_TEXTURE_3D, showTextures.noiseVolumeTexture);
  GLint d = 0, wrapR = 0, mag = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &d);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrapR);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, &mag);
  EXPECT_EQ(d, kNoiseSize);
  EXPECT_EQ(wrapR, GL_REPEAT);
  EXPECT_EQ(mag, GL_LINEAR);
  std::vector<float> texels(static_cast<size_t>(kNoiseSize) * kNoiseSize * kNoiseSize);
  glGetTexImage(GL_TEXTURE_3D, 0, GL_RED, GL_FLOAT, texels.data());
  std::vector<float> expected(texels.size());
  // The expected values are generated afresh, so the generator must give the same noise on every
  // call.
  generateNoiseVolume(expected.data());
  int far = 0;
  for (size_t i = 0; i < texels.size(); ++i) far += std::abs(texels[i] - expected[i]) > 1.0f / 255;
  EXPECT_EQ(far, 0);
  glBindTexture(GL_TEXTURE_3D, 0);
}

TEST_F(TextureUploadTest, WritesTheTexturesAsPng) {
  EXPECT_TRUE(writePng(contentImagePath("sprite.png").c_str(),
                       toCaptured(showTextures.spriteTexture, true)));
  EXPECT_TRUE(writePng(contentImagePath("tile_color.png").c_str(),
                       toCaptured(showTextures.tileColorTexture, true)));
  // The lambda is called on the spot and paints the tile's alpha as grey into a copy, leaving the
  // texture's own image as it is.
  EXPECT_TRUE(writePng(contentImagePath("tile_alpha.png").c_str(), [] {
    CapturedImage a = toCaptured(showTextures.tileColorTexture, true);
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
      // Byte i belongs to pixel i / 4, whose column is the remainder by the width. The captured
      // rows run opposite to the image's, so the first captured pixel takes its alpha from the
      // image's last row.
      const uint8_t v = static_cast<uint8_t>(
          showTextures.tileColorTexture
              .pixels[(a.height - 1 - (i / 4) / a.width) * a.width + (i / 4) % a.width]
              .w *
          255);
      a.rgba[i] = a.rgba[i + 1] = a.rgba[i + 2] = v;
    }
    return a;
  }()));
  EXPECT_TRUE(writePng(contentImagePath("tile_normals.png").c_str(),
                       toCaptured(showTextures.tileNormalTexture, true)));
  // One slice of the noise volume, as grey.
  std::vector<float> v(static_cast<size_t>(kNoiseSize) * kNoiseSize * kNoiseSize);
  generateNoiseVolume(v.data());
  // Room for four slices side by side, each kNoiseSize wide.
  TextureImage slice(kNoiseSize * 4, kNoiseSize);
  for (int s = 0; s < 4; ++s)
    for (int y = 0; y < kNoiseSize; ++y)
      for (int x = 0; x < kNoiseSize; ++x) {
        // x runs fastest in the volume, then y, then the slice. The slices shown are 0, 16, 32 and
        // 48, so kNoiseSize must be above 48.
        const float f = v[x + kNoiseSize * (y + kNoiseSize * (s * 16))];
        slice.at(s * kNoiseSize + x, y) = Vec4(f, f, f, 1);
      }
  EXPECT_TRUE(writePng(contentImagePath("noise_slices.png").c_str(), toCaptured(slice, true)));
}
