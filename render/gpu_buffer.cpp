// GpuBuffer: fresh storage for each upload and a mapped copy.
#include "render/gpu_buffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "platform/gl_procs.h"
#include "render/gl_entry_points.h"

namespace {

GLenum targetOf(const GpuBuffer& b) {
  return b.isIndexBuffer() ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
}

GLenum usageOf(const GpuBuffer& b) {
  if (b.isIndexBuffer() || b.kind == StaticVertices) return GL_STATIC_DRAW;
  return GL_STREAM_DRAW;
}

// Only needed when mapping fails, which no driver we run on does; it is not
// part of the start-up capability check, so it is looked up on first use.
void bufferSubData(GLenum target, uint32_t byteCount, const void* data) {
  static auto fn =
      reinterpret_cast<PFNGLBUFFERSUBDATAPROC>(platformGlProcAddress("glBufferSubData"));
  if (fn) fn(target, 0, byteCount, data);
}

}  // namespace

GpuBuffer::~GpuBuffer() {
  if (name == kNoName || !gl.DeleteBuffers) return;
  GLuint n = name;
  gl.DeleteBuffers(1, &n);
}

void GpuBuffer::bind() const {
  gl.BindBuffer(targetOf(*this), name);
}

bool GpuBuffer::upload(uint32_t byteCount, const void* data) {
  if (name == kNoName) {
    GLuint n = 0;
    gl.GenBuffers(1, &n);
    name = n;
  }
  const GLenum target = targetOf(*this);
  gl.BindBuffer(target, name);
  gl.BufferData(target, capacity, nullptr, usageOf(*this));
  if (byteCount > capacity) byteCount = capacity;  // never write past the storage
  void* mapped = gl.MapBuffer(target, GL_WRITE_ONLY);
  if (mapped) {
    std::memcpy(mapped, data, byteCount);
    gl.UnmapBuffer(target);
  } else {
    bufferSubData(target, byteCount, data);
  }
  gl.BindBuffer(target, 0);
  return true;
}
