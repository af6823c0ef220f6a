// The simulation's boxes handed to OpenGL: the shapes alone (depth and
// shadow passes), with their motion (velocity pass) or lit, with the faces'
// normals and the boxes' colours.
#pragma once

#include "scenes/boxdrop/box_physics.h"

// The corners through the particle index: positions only.
void drawBoxShapes(const BoxSimulation& simulation);
// The corners through the particle index with their last positions as
// texture unit 0's coordinates and the corner normals.
void drawMovingBoxes(const BoxSimulation& simulation);
// The drawn vertices through the face index: positions, normals, colours.
void drawLitBoxes(const BoxSimulation& simulation);
