// Content steps of the show: seeds, palette, camera paths, fonts, textures.
#include "frame/show_hooks.h"
#include "content/math.h"

void seedShowRandom() {}
int setupShowContent() { return 0; }

void evaluateShowCamera(double, double, Vec4* eye, Vec4* aim) {
  // A fixed view over the scene until the camera paths are in.
  *eye = Vec4(0, 150, -500, 1);
  *aim = Vec4(0, 0, 0, 1);
}
