// The show's fixed choreography: fades, camera cuts and blends, field-of-view
// changes, the start of the title part and the boxes' fall from and return
// to the tree, laid on the timeline once before the song starts.
//
// The scenes' own events were added earlier, so at equal start times they
// fire before the script's.
#pragma once

#include <cstdint>

#include "base/timeline.h"
#include "scenes/box_choreography.h"
#include "scenes/scene.h"

class CameraSwitcher;
class LogoScene;
class TextOverlayScene;

// The parts of the show the script drives. Absent members leave their
// handlers without effect.
struct ShowCast {
  Timeline* timeline = nullptr;
  CameraSwitcher* eye = nullptr;
  CameraSwitcher* aim = nullptr;
  BoxChoreography* boxes = nullptr;
  Scene* titleLogo = nullptr;
  // Their look changes with the title part.
  LogoScene* logo = nullptr;
  TextOverlayScene* textOverlay = nullptr;
};

constexpr int32_t kDropTableSize = 256;
// Boxes flying back onto the tree from 132 s, per second of show time.
constexpr double kReturnRate = 280.0;
// Only boxes at least this far from the vertical axis fall one by one.
constexpr float kDropMinRadius = 100.0f;
// Draws per drop-table entry before the last drawn box is taken anyway.
constexpr int32_t kDropMaxDraws = 1 << 16;

struct ShowScriptState {
  int32_t dropTable[kDropTableSize] = {};
  int32_t dropIndex = 0;    // next entry of dropTable
  int32_t returnCount = 0;  // boxes sent back to the tree so far
  double returnCarry = 0;   // seconds of return not yet turned into boxes
};

// The script's state, exposed for tests.
extern ShowScriptState showScriptState;

// Adds the 26 events in their fixed order, then fills the drop table (which
// draws from the shared random generator). Call once, after the scenes' inits.
void runShowScript(const ShowCast& cast);

// The timeline handlers, exposed for tests. Arguments as the timeline passes
// them: pointers to constant floats, the switcher, the scene.
int fadeStep(double t, double step, uintptr_t speed, uintptr_t per, uintptr_t, uintptr_t);
int setFieldOfView(double t, double step, uintptr_t value, uintptr_t, uintptr_t, uintptr_t);
int switchCamera(double t, double step, uintptr_t switcher, uintptr_t duration, uintptr_t offset,
                 uintptr_t);
int dropNextBox(double t, double step, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
int startTitleLogo(double t, double step, uintptr_t titleLogo, uintptr_t, uintptr_t, uintptr_t);
int rebuildTree(double t, double step, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
int returnBoxesToTree(double t, double step, uintptr_t, uintptr_t, uintptr_t, uintptr_t);

// Fills the drop table from the cast's boxes: indices in the upper half,
// farther than kDropMinRadius from the vertical axis.
void buildDropTable();
