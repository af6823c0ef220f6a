// The show's fixed choreography: fades, camera cuts and blends, field-of-view
// changes, the scenes' hand-overs, the start of the title part and the boxes'
// fall from and return to the tree, as one table of typed event rows laid on
// the timeline once before the song starts.
//
// The scenes' own events were added earlier, so at equal start times they
// fire before the script's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "base/event_rows.h"
#include "content/camera_setup.h"
#include "scenes/box_choreography.h"
#include "scenes/scene.h"
#include "show/scene_table.h"

struct Camera;
class CameraSwitcher;
class LogoScene;
class TextOverlayScene;
struct FrameState;

// The parts of the show the script drives. Absent members leave their
// handlers without effect.
struct ShowCast {
  Timeline* timeline = nullptr;
  FrameState* frame = nullptr;  // fade level and field of view
  CameraSwitcher* eye = nullptr;
  CameraSwitcher* aim = nullptr;
  Camera* view = nullptr;  // told of cuts, which its velocity pass must not blur
  BoxChoreography* boxes = nullptr;
  SceneSet* scenes = nullptr;  // switched on and off at the hand-overs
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

// --- the script's actions ---
struct Fade {
  float perSecond;  // change of the fade level; 1 = black
};
struct FieldOfView {
  float degrees;
};
enum class CameraPart : uint8_t { Eye, Aim };
struct CameraCut {
  CameraPart part;
  CameraShot to;
  float duration;  // seconds of the blend; 0 = a cut
  float offset;    // seconds into the shot's path it starts at
};
struct DropBoxes {};    // the next box of the drop table falls
struct StartTitle {};   // the letters' look of the title part, the tree moved
struct RebuildTree {};  // the tree built again and every box let go
struct ReturnBoxes {};  // boxes fly back onto the tree at kReturnRate
struct SwitchScene {
  SceneId scene;
  bool on;  // active and visible, or neither
};
using ScriptAction = std::variant<Fade, FieldOfView, CameraCut, DropBoxes, StartTitle, RebuildTree,
                                  ReturnBoxes, SwitchScene>;
using ScriptRow = EventRow<ScriptAction>;

// The script's table, in the order it is laid down.
extern const ScriptRow kShowScript[];
extern const size_t kShowScriptRows;

class ShowScript {
 public:
  // Adds the table's rows in order, then fills the drop table (which draws
  // from the shared random generator). Call once, after the scenes' inits.
  void lay(const ShowCast& cast);
  // Fills the drop table from the cast's boxes: indices in the upper half,
  // farther than kDropMinRadius from the vertical axis.
  void buildDropTable();

  // The handlers; 1 finishes a continuous row.
  int handle(const Fade& fade, double t, double step);
  int handle(const FieldOfView& fov, double t, double step);
  int handle(const CameraCut& cut, double t, double step);
  int handle(const DropBoxes&, double t, double step);
  int handle(const StartTitle&, double t, double step);
  int handle(const RebuildTree&, double t, double step);
  int handle(const ReturnBoxes&, double t, double step);
  int handle(const SwitchScene& hand, double t, double step);

  int32_t dropTable[kDropTableSize] = {};
  int32_t dropIndex = 0;    // next entry of dropTable
  int32_t returnCount = 0;  // boxes sent back to the tree so far
  double returnCarry = 0;   // seconds of return not yet turned into boxes

 private:
  ShowCast cast_;
};
