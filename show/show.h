// The whole show as one record: the stage the frame draws (scenes by slot,
// frame state, camera), the scene objects, the timeline and the script. It is
// made once at start-up, wires its scenes to each other, to its timeline and
// to its frame state when constructed, and is handed to every step of the
// frame that needs it. Nothing of it is reached through a global.
#pragma once

#include "base/timeline.h"
#include "scenes/boxdrop/box_drop_scene.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/floor/floor_scene.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/text_overlay_scene.h"
#include "scenes/title_logo/title_logo_scene.h"
#include "scenes/torus/torus_scene.h"
#include "show/gl_state_check.h"
#include "show/show_script.h"
#include "show/show_stage.h"

struct Show {
  Show();
  Show(const Show&) = delete;
  Show& operator=(const Show&) = delete;

  ShowStage stage;
  Timeline timeline;

  LogoScene logo;
  TitleLogoScene titleLogo;  // switched on by the show script
  TorusScene torus;          // switched on by the box drop
  BoxDropScene boxDrop;
  FloorScene floor;
  FlareScene flares1;                         // additive: the lights of the boxes and the tori
  FlareScene flares2{FlareLight::Darkening};  // the specks of bursting letters
  TextOverlayScene textOverlay;
  TorusSceneTori toriForBoxes{torus};
  ShowScript script;

  bool textDirectionFixed = false;  // the lines' up axis has been taken
  // Installed as the stage's render watch in debug builds.
  GlStateCheck glStateCheck{true};
};

// Every scene's init in the table's order, then the flags of the table;
// non-zero = fail (later scenes are not initialised).
int initShowScenes(Show& show);
// Invitation lines and the show script fill the timeline.
void runShowScripts(Show& show);
// Between the clock and the passes: the timeline run and one-shot hand-overs.
void runShowFrameEvents(Show& show, double t, double dt);
