// A GL buffer object through which every static or streamed mesh array
// reaches the GPU. The GL name is created by the first upload.
#pragma once

#include <cstdint>

enum GpuBufferKind : uint8_t {
  StaticVertices = 0,  // 1 and 2: streamed vertex data
  StreamVertices = 1,
  StaticIndices = 3,  // 3 or more: index data
};

struct GpuBuffer {
  static constexpr uint32_t kNoName = 0xFFFF;

  GpuBuffer(uint32_t capacity, uint8_t kind) : kind(kind), capacity(capacity) {}
  // Deletes the GL name while the GL entry points are loaded: a show record
  // made anew (a seek back in the live show) replaces the old one's buffers.
  // After the show's end the context is gone and the process releases them.
  ~GpuBuffer();
  GpuBuffer(const GpuBuffer&) = delete;
  GpuBuffer& operator=(const GpuBuffer&) = delete;

  bool isIndexBuffer() const { return kind >= 3; }
  void bind() const;
  // Specifies the whole storage anew (capacity bytes) and copies byteCount
  // bytes into it; the rest of the storage is undefined afterwards. Leaves
  // the target unbound. Always true: when the buffer cannot be mapped the
  // bytes go in through glBufferSubData instead.
  bool upload(uint32_t byteCount, const void* data);

  uint8_t kind;
  uint32_t name = kNoName;
  uint32_t capacity;  // bytes given to the storage at every upload
};
