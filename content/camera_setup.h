// The scene camera's two switchers (eye and aim) with the paths they hold,
// set up once at start-up and evaluated every frame.
#pragma once

#include "content/camera_switcher.h"

extern CameraSwitcher eyeSwitcher;
extern CameraSwitcher aimSwitcher;

// Loads the camera paths from the path archive (which must be mounted),
// fills both switchers in the show's order and resets them. A path that is
// missing stands in its list as an absent entry. Returns 0.
int setupCameraPaths();
// This frame's aim and eye points: the aim switcher is evaluated first.
void evaluateCamera(double t, double dt, Vec4* eye, Vec4* aim);
