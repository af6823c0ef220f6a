// Stand-ins for the frame's hooks into the other subsystems, so the render
// tests and the frame_cost benchmark run the real frame passes over a scene
// list of their own and a camera they choose.
#pragma once

#include "base/math.h"

// Where evaluateShowCamera puts the camera (the show's default view until set).
extern Vec4 stubCameraEye;
extern Vec4 stubCameraAim;
