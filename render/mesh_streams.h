// A static indexed mesh in buffer objects: positions, normals, extrusion
// vectors and height-texel coordinates, drawn as one range of triangles.
//
// Streams as the vertex shaders read them: the vertex array (three floats of
// each Vec4), the normal array, texture coordinate set 2 (the Vec2 texel
// coordinate) and set 3 (the extrusion Vec4).
#pragma once

#include <cstdint>

#include "base/math.h"
#include "render/gpu_buffer.h"

// CPU arrays of a mesh, borrowed for the upload.
struct MeshArrays {
  uint32_t vertexCount = 0;
  uint32_t vertexCapacity = 0;  // vertices the vertex buffers are sized for
  uint32_t triangleCount = 0;
  const Vec4* positions = nullptr;
  const Vec4* normals = nullptr;
  const Vec4* extrusion = nullptr;
  const Vec2* texcoords = nullptr;
  const uint32_t* triangles = nullptr;  // three indices each
};

struct MeshStreams {
  GpuBuffer positions{0, StaticVertices};
  GpuBuffer normals{0, StaticVertices};
  GpuBuffer extrusion{0, StaticVertices};
  GpuBuffer texcoords{0, StaticVertices};
  GpuBuffer indices{0, StaticIndices};
  uint32_t indexCount = 0;
  bool shortIndices = false;  // 16-bit indices when they all fit

  // Once at start-up. Indices go in as 16 bits when 3 * triangles < 65535.
  void upload(const MeshArrays& mesh);
  // Enables the client arrays; the normal array only when asked for (the
  // depth-only passes do not read it).
  void bind(bool withNormals) const;
  // Disables what bind enabled and unbinds the buffers; leaves client
  // texture unit 0 active.
  void unbind() const;
  // All triangles, with the streams bound.
  void draw() const;
};
