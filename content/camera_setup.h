// The scene camera: two switchers (eye and aim) with the paths they hold,
// set up once at start-up and evaluated every frame.
#pragma once

#include <memory>

#include "content/camera_path.h"
#include "content/camera_switcher.h"

constexpr int kCameraPathsPerSwitcher = 5;

// The shots of the show, in the order the switchers hold them: the camera
// script cuts or blends to them by name.
enum class CameraShot : uint8_t {
  Tree,             // treecam2: the boxes fly into the tree
  InvitesYou,       // the first line
  Drop,             // Dropcam: the tree falls
  InvitesYouAgain,  // the same path once more, five seconds in
  Tori,             // TorusA
  LogoIntro,        // the title
  Invitation,       // the fixed point the invitation's lines are read from
};
constexpr int kCameraShots = 7;

// The switchers' entry for a shot.
constexpr uint32_t entryOf(CameraShot shot) {
  return static_cast<uint32_t>(shot);
}

struct ShowCamera {
  CameraSwitcher eye;
  CameraSwitcher aim;
  // Kept as long as the switchers.
  std::unique_ptr<CameraPath> eyePaths[kCameraPathsPerSwitcher];
  std::unique_ptr<CameraPath> aimPaths[kCameraPathsPerSwitcher];
  FixedPoint finalEye{Vec4(0, 60, -250, 0)};
  FixedPoint finalAim{Vec4(0, 120, 0, 0)};
};

// Loads the camera paths from the path archive (which must be mounted),
// fills both switchers in the show's order and resets them. A path that is
// missing stands in its list as an absent entry. Returns 0.
int setupCameraPaths(ShowCamera& camera);
// Both switchers held at one point each (for views chosen by hand).
void holdCamera(ShowCamera& camera, const Vec4& eye, const Vec4& aim);
// This frame's aim and eye points: the aim switcher is evaluated first.
void evaluateCamera(ShowCamera& camera, double t, double dt, Vec4* eye, Vec4* aim);
