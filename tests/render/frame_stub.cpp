// The hooks of frame/show_render.cpp with no sound, no timeline and no
// scene updates: the passes render whatever showScenes holds.
#include "tests/render/frame_stub.h"

#include "frame/show_hooks.h"
#include "frame/show_scenes.h"

ShowScenes showScenes;
Vec4 stubCameraEye(0, 150, -500, 1);
Vec4 stubCameraAim(0, 0, 0, 1);

void renderScenes(std::initializer_list<Scene*> scenes, RenderPass pass) {
  for (Scene* scene : scenes)
    if (scene && scene->visible) scene->render(pass);
}

void evaluateShowCamera(double, double, Vec4* eye, Vec4* aim) {
  *eye = stubCameraEye;
  *aim = stubCameraAim;
}

void sampleShowLevels() {}
void updateShowScenes(double, double) {}
