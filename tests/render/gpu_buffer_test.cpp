// GpuBuffer: lazy naming, targets by kind and the uploaded bytes.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gl_procs.h"
#include "render/gl_entry_points.h"
#include "render/gpu_buffer.h"
#include "tests/render/content_gl.h"

namespace {

// Checks GpuBuffer against what GL itself reports. Two helpers read a buffer's bytes and its size
// by binding it, querying and binding 0 again, so they leave the target unbound. They look their
// entry points up on each call and need the context that the fixture opens first.
std::vector<uint8_t> readBack(GLenum target, GLuint name, size_t size) {
  auto getSub =
      reinterpret_cast<PFNGLGETBUFFERSUBDATAPROC>(platformGlProcAddress("glGetBufferSubData"));
  std::vector<uint8_t> out(size);
  gl.BindBuffer(target, name);
  getSub(target, 0, static_cast<GLsizeiptr>(size), out.data());
  gl.BindBuffer(target, 0);
  return out;
}

GLint bufferSize(GLenum target, GLuint name) {
  auto getParam = reinterpret_cast<PFNGLGETBUFFERPARAMETERIVPROC>(
      platformGlProcAddress("glGetBufferParameteriv"));
  // A query that raises a GL error leaves this at 0, which cannot pass for the expected 64.
  GLint size = 0;
  gl.BindBuffer(target, name);
  getParam(target, GL_BUFFER_SIZE, &size);
  gl.BindBuffer(target, 0);
  return size;
}

}  // namespace

using GpuBufferTest = ContentGlTest;

TEST_F(GpuBufferTest, UploadNamesTheBufferAndCopiesTheBytes) {
  struct Case {
    uint8_t kind;
    GLenum target, binding;
  };
  // Kinds 0 and 2 share the array target; kind 3 goes to the element array target.
  const Case cases[] = {{0, GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING},
                        {2, GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING},
                        {3, GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING}};
  for (const Case& c : cases) {
    // The capacity of 64 exceeds the 16 bytes uploaded, so the size check can tell the two apart.
    GpuBuffer b(64, c.kind);
    EXPECT_EQ(b.name, GpuBuffer::kNoName);
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(b.upload(sizeof bytes, bytes));
    ASSERT_NE(b.name, GpuBuffer::kNoName);
    // Starting at -1 keeps a failed query from looking like an unbound target.
    GLint bound = -1;
    glGetIntegerv(c.binding, &bound);
    EXPECT_EQ(bound, 0);                          // the target is left unbound
    EXPECT_EQ(bufferSize(c.target, b.name), 64);  // the whole capacity is specified
    const auto back = readBack(c.target, b.name, sizeof bytes);
    EXPECT_EQ(std::memcmp(back.data(), bytes, sizeof bytes), 0);
    b.bind();
    glGetIntegerv(c.binding, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), b.name);
    gl.BindBuffer(c.target, 0);

    // A second upload keeps the name and replaces the contents.
    const uint32_t first = b.name;
    // Shorter than the first upload; the comparison covers these 4 bytes and leaves the rest of
    // the buffer unchecked.
    const uint8_t other[4] = {9, 9, 9, 9};
    b.upload(sizeof other, other);
    EXPECT_EQ(b.name, first);
    EXPECT_EQ(readBack(c.target, b.name, 4), std::vector<uint8_t>(4, 9));
  }
  // GL holds an error until it is read, so this one check covers the calls of all three cases.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
