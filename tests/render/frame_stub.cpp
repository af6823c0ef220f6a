// The hooks of frame/show_render.cpp with no sound, no timeline and no
// scene updates: the passes render whatever showScenes holds.
#include "tests/render/frame_stub.h"

#include "frame/show_hooks.h"
#include "frame/show_scenes.h"

SceneSet showScenes;
Vec4 stubCameraEye(0, 150, -500, 1);
Vec4 stubCameraAim(0, 0, 0, 1);

void evaluateShowCamera(double, double, Vec4* eye, Vec4* aim) {
  *eye = stubCameraEye;
  *aim = stubCameraAim;
}

void sampleShowLevels() {}
void updateShowScenes(double, double) {}
