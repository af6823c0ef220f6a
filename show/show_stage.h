// What the frame's passes read and write: the scenes by slot, the frame
// state (configuration, fade, music levels, light) and the scene camera.
// The show holds one; tests of the passes make their own.
#pragma once

#include "content/camera_setup.h"
#include "content/frame_state.h"
#include "show/scene_table.h"

struct ShowStage {
  SceneSet scenes;
  FrameState frame;
  ShowCamera camera;
  // Sees every scene's render in the passes: the GL state check, which the
  // show installs in debug builds.
  SceneRenderWatch* renderWatch = nullptr;
};
