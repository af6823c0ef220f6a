// Upload, stream binding and the indexed draw of a static mesh.
#include "render/mesh_streams.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>

#include "render/gl_entry_points.h"

namespace {
// Copies a static mesh into five GPU buffers and draws it through client arrays. upload fills the
// buffers and settles indexCount and shortIndices, which draw later reads. A pass then calls bind,
// draw and unbind in that order: draw passes a null index pointer, so it relies on the index
// buffer that bind left bound.
constexpr uint32_t kShortIndexLimit = 65535;
}

void MeshStreams::upload(const MeshArrays& mesh) {
  // Capacities are in bytes and come from vertexCapacity, while the uploads below pass only the
  // vertexCount part.
  const uint32_t vec4Bytes = mesh.vertexCapacity * sizeof(Vec4);
  positions.capacity = normals.capacity = extrusion.capacity = vec4Bytes;
  texcoords.capacity = mesh.vertexCapacity * sizeof(Vec2);
  positions.upload(mesh.vertexCount * sizeof(Vec4), mesh.positions);
  normals.upload(mesh.vertexCount * sizeof(Vec4), mesh.normals);
  extrusion.upload(mesh.vertexCount * sizeof(Vec4), mesh.extrusion);
  texcoords.upload(mesh.vertexCount * sizeof(Vec2), mesh.texcoords);

  indexCount = 3 * mesh.triangleCount;
  // The test counts indices, not vertices: 21844 triangles give 65532 and go in as 16 bits, 21845
  // give 65535 and stay at 32.
  shortIndices = indexCount < kShortIndexLimit;
  if (shortIndices) {
    std::unique_ptr<uint16_t[]> narrow(new uint16_t[indexCount]);
    for (uint32_t i = 0; i < indexCount; ++i) narrow[i] = static_cast<uint16_t>(mesh.triangles[i]);
    indices.capacity = indexCount * sizeof(uint16_t);
    indices.upload(indices.capacity, narrow.get());
  } else {
    indices.capacity = indexCount * sizeof(uint32_t);
    indices.upload(indices.capacity, mesh.triangles);
  }
}

void MeshStreams::bind(bool withNormals) const {
  positions.bind();
  glEnableClientState(GL_VERTEX_ARRAY);
  // A pointer call records the array buffer bound at that moment, with null as offset 0, so each
  // stream is bound just before its own call. The Vec4 stride steps over the fourth float.
  glVertexPointer(3, GL_FLOAT, sizeof(Vec4), nullptr);
  if (withNormals) {
    normals.bind();
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(Vec4), nullptr);
  }
  texcoords.bind();
  gl.ClientActiveTexture(GL_TEXTURE2);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vec2), nullptr);
  extrusion.bind();
  gl.ClientActiveTexture(GL_TEXTURE3);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(4, GL_FLOAT, sizeof(Vec4), nullptr);
  indices.bind();
}

void MeshStreams::unbind() const {
  gl.ClientActiveTexture(GL_TEXTURE3);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.ClientActiveTexture(GL_TEXTURE2);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.ClientActiveTexture(GL_TEXTURE0);
  // Has no effect if bind left the normal array off, so unbind needs no flag.
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshStreams::draw() const {
  gl.DrawRangeElements(GL_TRIANGLES, 0, indexCount, indexCount,
                       shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
}
