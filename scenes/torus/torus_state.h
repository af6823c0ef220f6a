// The per-wheel state of the ten tori, kept by the torus scene, written by
// its update and read by the scenes that play with the tori: the box drop
// and its physics (through queryTori), and the title logo (translations,
// angles and radii).
#pragma once

#include "base/math.h"

constexpr int kTorusCount = 10;

// The values of the previous update that the velocity pass compares the
// current ones with (the previous view is the camera's).
struct TorusHistory {
  float rad[kTorusCount] = {};
  Mat4 model[kTorusCount];
  float globalExtrude = 0;
  float frameStep = 0;  // dt of the update before the latest
};

struct TorusState {
  float rad[kTorusCount] = {};  // ring radius; the mesh is scaled by rad / majorRadius
  Vec4 position[kTorusCount];   // centre of wheel i
  Vec4 angle[kTorusCount];      // x = spin angle in degrees about the common X axis
  Mat4 model[kTorusCount];
  float minorRadii[kTorusCount] = {};  // filled by queryTori
  float globalExtrude = 0;             // block height per unit of texel height
  TorusHistory previous;
};
