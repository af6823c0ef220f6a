// Pixel read-back; PNG files through the platform layer.
#include "render/frame_capture.h"

#include <cstring>

#include "platform/png_file.h"
#include "render/gl_entry_points.h"

namespace {

// GL hands rows bottom-up; images are stored top-down.
void flipRows(CapturedImage* image) {
  // Four bytes per RGBA pixel with no row padding, so a picture 800 wide has a stride of 3200
  // bytes.
  const size_t stride = static_cast<size_t>(image->width) * 4;
  std::vector<uint8_t> row(stride);
  // The two indices meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
  // A height of 0 or 1 swaps nothing.
  for (int top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = &image->rgba[top * stride];
    uint8_t* b = &image->rgba[bottom * stride];
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
}

void resize(CapturedImage* image, int width, int height) {
  image->width = width;
  image->height = height;
  // The cast comes first so that the product is computed in size_t and not in int.
  image->rgba.resize(static_cast<size_t>(width) * height * 4);
}

}  // namespace

void captureBackBuffer(int width, int height, CapturedImage* image) {
  resize(image, width, height);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  // The read buffer is state of the bound framebuffer, so the bind has to come first.
  glReadBuffer(GL_BACK);
  // Rows must arrive without padding, since flipRows and pixel() both step by width * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
  flipRows(image);
}

void captureTargetRegion(const RenderTarget& target, int x, int y, int width, int height,
                         CapturedImage* image) {
  resize(image, width, height);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.drawFramebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, windowFramebuffer());
  flipRows(image);
}

void captureTargetTexture(const RenderTarget& target, CapturedImage* image) {
  resize(image, static_cast<int>(target.width), static_cast<int>(target.height));
  // Reads the texture itself and binds no framebuffer; the texture stays bound on the active unit.
  glBindTexture(GL_TEXTURE_2D, target.colorTexture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
  flipRows(image);
}

void captureTargetFloats(const RenderTarget& target, std::vector<float>* rgba) {
  rgba->resize(static_cast<size_t>(target.width) * target.height * 4);
  glBindTexture(GL_TEXTURE_2D, target.colorTexture);
  // An RGBA float pixel takes 16 bytes, so an alignment of 4 adds no padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba->data());
}

bool writePng(const char* path, const CapturedImage& image) {
  return writePngFile(path, image.width, image.height, image.rgba.data()).ok;
}
