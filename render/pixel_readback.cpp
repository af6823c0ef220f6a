// Pixel-pack buffers taking turns for the frames' read-back.
#include "render/pixel_readback.h"

#include <cstring>

#include "render/gl_entry_points.h"

// Reads frames back through a small ring of pixel-pack buffers, so that drawing can go on while a
// copy completes. start puts a read into the slot behind the queued ones, and finish empties the
// slot at first_ and moves on. If makeBuffers fails, start captures directly into the slot and
// finish swaps that image out.
PixelReadback::~PixelReadback() {
  for (Slot& s : slots_)
    if (s.buffer) gl.DeleteBuffers(1, &s.buffer);
}

bool PixelReadback::makeBuffers(size_t bytes) {
  // A failure is permanent: no later call tries the buffers again.
  if (buffersFailed_) return false;
  if (bytes == bufferBytes_ && slots_[0].buffer) return true;
  for (Slot& s : slots_) {
    if (!s.buffer) gl.GenBuffers(1, &s.buffer);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer);
    // Null data only reserves storage. A new size reallocates every buffer, so queued reads should
    // be finished before the size changes.
    gl.BufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
  }
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  bufferBytes_ = bytes;
  if (glGetError() == GL_NO_ERROR && slots_[0].buffer) return true;
  buffersFailed_ = true;
  return false;
}

void PixelReadback::start(const RenderTarget& target, int x, int y, int width, int height) {
  // With first_ = 1 and queued_ = 1 this is slot (1 + 1) % 2 = 0.
  Slot& s = slots_[(first_ + queued_) % kBuffers];
  ++queued_;
  s.width = width;
  s.height = height;
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  if (!makeBuffers(bytes)) {
    captureTargetRegion(target, x, y, width, height, &s.direct);
    return;
  }
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.drawFramebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer);
  // With a pack buffer bound, the null is an offset into it, not a client address.
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, windowFramebuffer());
}

bool PixelReadback::finish(CapturedImage* image) {
  if (queued_ == 0) return false;
  Slot& s = slots_[first_];
  first_ = (first_ + 1) % kBuffers;
  --queued_;
  if (buffersFailed_) {
    image->width = s.width;
    image->height = s.height;
    image->rgba.swap(s.direct.rgba);
    return true;
  }
  image->width = s.width;
  image->height = s.height;
  const size_t stride = static_cast<size_t>(s.width) * 4;
  image->rgba.resize(stride * s.height);
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer);
  // Mapping waits for the read to complete. At height 480, image row 0 is then copied from buffer
  // row 479.
  const auto* pixels =
      static_cast<const uint8_t*>(gl.MapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
  bool ok = pixels != nullptr;
  // GL hands rows bottom-up; images are stored top-down.
  if (ok)
    for (int row = 0; row < s.height; ++row)
      std::memcpy(&image->rgba[row * stride], pixels + (s.height - 1 - row) * stride, stride);
  // A false unmap means the buffer's contents were lost while mapped, so the copy cannot be used.
  if (ok) ok = gl.UnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
  gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return ok;
}
