// The simulation's boxes handed to OpenGL: the shapes alone (depth and
// shadow passes) or lit, with the faces' normals and the boxes' colours.
#pragma once

#include "scenes/boxdrop/box_physics.h"

// The corners through the particle index: positions only.
void drawBoxShapes(const BoxSimulation& simulation);
// The drawn vertices through the face index: positions, normals, colours.
void drawLitBoxes(const BoxSimulation& simulation);
