// The eye and aim paths of the show and their order in the switchers.
#include "content/camera_setup.h"

#include <memory>

#include "content/camera_path.h"

CameraSwitcher eyeSwitcher;
CameraSwitcher aimSwitcher;

namespace {

constexpr int kPathsPerSwitcher = 5;

// Loaded in this order; the eye list then uses InvitesYou twice.
const char* const kEyePaths[kPathsPerSwitcher] = {"treecam2.anm", "InvitesYou.anm", "Dropcam.anm",
                                                  "TorusA.anm", "LogoIntro.anm"};
const char* const kAimPaths[kPathsPerSwitcher] = {
    "treecam2Aim.anm", "InvitesYouAim.anm", "DropcamAim.anm", "TorusAaim.anm", "LogoIntroAim.anm"};
// Index into the loaded paths for each list entry, then the fixed point.
constexpr int kEntryOrder[] = {0, 1, 2, 1, 3, 4};

// Kept for the whole run.
std::unique_ptr<CameraPath> eyePaths[kPathsPerSwitcher];
std::unique_ptr<CameraPath> aimPaths[kPathsPerSwitcher];
FixedPoint finalEye(Vec4(0, 60, -250, 0));
FixedPoint finalAim(Vec4(0, 120, 0, 0));

void fill(CameraSwitcher& sw, std::unique_ptr<CameraPath> (&paths)[kPathsPerSwitcher],
          FixedPoint& last) {
  sw.core.entries.clear();
  for (int i : kEntryOrder) sw.addEntry(paths[i].get());
  sw.addEntry(&last);
  sw.reset();
}

}  // namespace

int setupCameraPaths() {
  for (int i = 0; i < kPathsPerSwitcher; ++i) eyePaths[i] = loadCameraPath(kEyePaths[i]);
  for (int i = 0; i < kPathsPerSwitcher; ++i) aimPaths[i] = loadCameraPath(kAimPaths[i]);
  fill(eyeSwitcher, eyePaths, finalEye);
  fill(aimSwitcher, aimPaths, finalAim);
  return 0;
}

void evaluateCamera(double t, double dt, Vec4* eye, Vec4* aim) {
  *aim = aimSwitcher.value(t, dt);
  *eye = eyeSwitcher.value(t, dt);
}
