// Every draw gives the same triangles, corner for corner, in the same order;
// only the lit one needs the faces' normals, so the others take the eight
// corners a box has instead of the 24 vertices its faces have.
#include "scenes/boxdrop/box_drawing.h"

#include <GL/gl.h>

#include "render/gl_entry_points.h"

void drawBoxShapes(const BoxSimulation& simulation) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vec4), simulation.positions());
  glDrawElements(GL_TRIANGLES, kBoxVertices * simulation.boxCount(), GL_UNSIGNED_SHORT,
                 simulation.indices());
  glDisableClientState(GL_VERTEX_ARRAY);
}

void drawMovingBoxes(const BoxSimulation& simulation) {
  gl.ClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(3, GL_FLOAT, sizeof(Vec4), simulation.previousPositions());
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, sizeof(Vec4), simulation.cornerNormals());
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vec4), simulation.positions());
  glDrawElements(GL_TRIANGLES, kBoxVertices * simulation.boxCount(), GL_UNSIGNED_SHORT,
                 simulation.indices());
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void drawLitBoxes(const BoxSimulation& simulation) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vec4), simulation.vertexPositions());
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, sizeof(Vec4), simulation.vertexNormals());
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, sizeof(Vec4), simulation.vertexColours());
  glDrawElements(GL_TRIANGLES, kBoxVertices * simulation.boxCount(), GL_UNSIGNED_INT,
                 simulation.faceIndices());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}
