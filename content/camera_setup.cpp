// The eye and aim paths of the show and their order in the switchers.
#include "content/camera_setup.h"

#include <initializer_list>

namespace {

// Loaded in this order; the eye list then uses InvitesYou twice.
const char* const kEyePaths[kCameraPathsPerSwitcher] = {
    "treecam2.anm", "InvitesYou.anm", "Dropcam.anm", "TorusA.anm", "LogoIntro.anm"};
const char* const kAimPaths[kCameraPathsPerSwitcher] = {
    "treecam2Aim.anm", "InvitesYouAim.anm", "DropcamAim.anm", "TorusAaim.anm", "LogoIntroAim.anm"};
// Index into the loaded paths for each shot but the last, the fixed point.
constexpr int kShotPath[kCameraShots - 1] = {0, 1, 2, 1, 3, 4};

void fill(CameraSwitcher& sw, std::unique_ptr<CameraPath> (&paths)[kCameraPathsPerSwitcher],
          FixedPoint& last) {
  sw.core.entries.clear();
  for (int i : kShotPath) sw.addEntry(paths[i].get());
  sw.addEntry(&last);
  sw.reset();
}

}  // namespace

int setupCameraPaths(ShowCamera& camera) {
  for (int i = 0; i < kCameraPathsPerSwitcher; ++i)
    camera.eyePaths[i] = loadCameraPath(kEyePaths[i]);
  for (int i = 0; i < kCameraPathsPerSwitcher; ++i)
    camera.aimPaths[i] = loadCameraPath(kAimPaths[i]);
  fill(camera.eye, camera.eyePaths, camera.finalEye);
  fill(camera.aim, camera.aimPaths, camera.finalAim);
  return 0;
}

void holdCamera(ShowCamera& camera, const Vec4& eye, const Vec4& aim) {
  camera.finalEye.point = eye;
  camera.finalAim.point = aim;
  for (CameraSwitcher* sw : {&camera.eye, &camera.aim}) sw->core.entries.clear();
  camera.eye.addEntry(&camera.finalEye);
  camera.aim.addEntry(&camera.finalAim);
  camera.eye.reset();
  camera.aim.reset();
}

void evaluateCamera(ShowCamera& camera, double t, double dt, Vec4* eye, Vec4* aim) {
  *aim = camera.aim.value(t, dt);
  *eye = camera.eye.value(t, dt);
}
