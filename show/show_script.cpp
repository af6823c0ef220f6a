// The show script: one table of typed event rows and the handlers it names.
#include "show/show_script.h"

#include <algorithm>
#include <cmath>

#include "content/camera_switcher.h"
#include "content/frame_state.h"
#include "content/random.h"
#include "render/camera.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/text_overlay_scene.h"

namespace {

// Start times are computed in double from the widened single-precision
// constants, as the scenes' own events are.
constexpr double T0 = kTimeOffset;
constexpr double R = static_cast<double>(static_cast<float>(kShowConstantR));

using Shot = CameraShot;
constexpr CameraPart kEye = CameraPart::Eye;
constexpr CameraPart kAim = CameraPart::Aim;

}  // namespace

// clang-format off
const ScriptRow kShowScript[] = {
  {during(1.0, 10.0),       Fade{-1.0f / 12.0f}},                       // fade in to 0.25
  {at(0.0),                 FieldOfView{42}},
  {during(24.5, 42.0, 10),  DropBoxes{}},                               // boxes fall one by one
  {at(T0 + 44.5),           CameraCut{kEye, Shot::InvitesYou, 0, 0}},
  {at(T0 + 44.5),           CameraCut{kAim, Shot::InvitesYou, 0, 0}},
  {at(T0 + 44.5),           FieldOfView{40}},
  {at(T0 + 46.0),           SwitchScene{SceneId::Flares1, true}},       // the boxes' lights
  {at(T0 + 47.0),           CameraCut{kEye, Shot::Drop, 0, 0}},
  {at(T0 + 47.0),           CameraCut{kAim, Shot::Drop, 0, 0}},
  {at(T0 + 47.0),           FieldOfView{60}},
  {at(T0 + 49.0),           CameraCut{kEye, Shot::InvitesYouAgain, 0, 5}},
  {at(T0 + 49.0),           CameraCut{kAim, Shot::InvitesYouAgain, 0, 5}},
  {at(T0 + 49.0),           FieldOfView{60}},
  {at((R - 6) + T0),        CameraCut{kEye, Shot::Tori, 6, 0}},         // blend onto the tori
  {at((R - 6) + T0),        CameraCut{kAim, Shot::Tori, 6, 0}},
  {at((R - 6) + T0),        FieldOfView{60}},
  {at(R + T0),              SwitchScene{SceneId::Torus, true}},         // the boxes become tori
  {at(R + T0),              SwitchScene{SceneId::BoxDrop, false}},
  {at(88.0),                CameraCut{kEye, Shot::LogoIntro, 0, 0}},    // title part, behind black
  {at(88.0),                CameraCut{kAim, Shot::LogoIntro, 0, 0}},
  {at(88.0),                FieldOfView{70}},
  {at(88.0),                SwitchScene{SceneId::TitleLogo, true}},
  {at(88.0),                StartTitle{}},
  {during(86.0, 88.0),      Fade{1.0f / 1.0f}},                         // blackout
  {during(88.5, 100.0),     Fade{-1.0f / 5.0f}},                        // title fades in
  {at(T0 + 104.6),          SwitchScene{SceneId::Torus, false}},        // the tori burst into boxes
  {at(T0 + 104.6),          SwitchScene{SceneId::BoxDrop, true}},
  {at(T0 + 104.8),          CameraCut{kEye, Shot::Invitation, 10, 0}},  // onto the invitation
  {at(T0 + 104.8),          CameraCut{kAim, Shot::Invitation, 10, 0}},
  {at(130.0),               RebuildTree{}},
  {during(132.0, 200.0),    ReturnBoxes{}},
  {during(150.0, 170.0),    Fade{1.0f / 5.0f}},                         // fade out
};
// clang-format on
const size_t kShowScriptRows = std::size(kShowScript);

int ShowScript::handle(const Fade& fade, double, double step) {
  if (!cast_.frame) return 0;
  float& level = cast_.frame->fadeLevel;
  level = std::clamp(level + fade.perSecond * static_cast<float>(step), 0.0f, 1.0f);
  return 0;
}

int ShowScript::handle(const FieldOfView& fov, double, double) {
  if (cast_.frame) cast_.frame->config.fieldOfView = fov.degrees;
  return 0;
}

int ShowScript::handle(const CameraCut& cut, double t, double) {
  CameraSwitcher* switcher = cut.part == CameraPart::Eye ? cast_.eye : cast_.aim;
  if (switcher) switcher->switchTo(entryOf(cut.to), t, cut.duration, cut.offset);
  // A cut must not show up as camera motion in this frame's velocity pass.
  if (cut.duration == 0.0f) camera.cutFrames = 1;
  return 0;
}

int ShowScript::handle(const DropBoxes&, double, double) {
  if (dropIndex >= kDropTableSize) return 1;
  if (cast_.boxes) cast_.boxes->releaseBox(dropTable[dropIndex]);
  ++dropIndex;
  return 0;
}

int ShowScript::handle(const StartTitle&, double, double) {
  // From the title on, letters are white-lit with thin outlines, the lines'
  // letters wider and flatter, and they stay longer.
  if (cast_.logo) {
    const Vec4 white(1, 1, 1, 1);
    cast_.logo->setLook(Material{white, white, white, 32.0f}, 1.0f);
  }
  if (cast_.textOverlay) cast_.textOverlay->setLetterLook(7.0f, Vec4(40, 25, 20, 0));
  // The tree is rebuilt beside the title row at 130 s.
  if (cast_.boxes) cast_.boxes->translateTree(Vec4(90, 0, 0, 0));
  return 0;
}

int ShowScript::handle(const RebuildTree&, double, double) {
  if (cast_.boxes) {
    cast_.boxes->placeOnTree();
    cast_.boxes->releaseAll();
  }
  return 0;
}

int ShowScript::handle(const ReturnBoxes&, double, double step) {
  const int32_t total = cast_.boxes ? cast_.boxes->boxCount() : 0;
  returnCarry += step;
  const int64_t n = static_cast<int64_t>(returnCarry * kReturnRate);
  returnCarry -= n / kReturnRate;
  if (returnCount >= total) return 1;
  for (int64_t k = 0; k < n && returnCount < total; ++k)
    cast_.boxes->setBoxState(returnCount++, 0.0f);
  return 0;
}

int ShowScript::handle(const SwitchScene& hand, double, double) {
  if (!cast_.scenes) return 0;
  if (Scene* scene = (*cast_.scenes)[hand.scene]) scene->active = scene->visible = hand.on ? 1 : 0;
  return 0;
}

void ShowScript::buildDropTable() {
  if (!cast_.boxes) return;
  const int32_t c = cast_.boxes->boxCount();
  if (c <= 0) return;
  for (int32_t& entry : dropTable) {
    // Draws until a box far enough out comes up; the bound only matters for a
    // tree without such boxes, which would otherwise never end the start-up.
    for (int32_t draw = 0; draw < kDropMaxDraws; ++draw) {
      const double r = randomUnit();
      entry = static_cast<int32_t>((static_cast<int32_t>(r * c) + c - 1) * 0.5);
      const Vec4 p = cast_.boxes->boxCentre(entry);
      if (std::sqrt(p.x * p.x + p.z * p.z) > kDropMinRadius) break;
    }
  }
}

void ShowScript::lay(const ShowCast& cast) {
  cast_ = cast;
  if (cast_.timeline) addEventRows(*cast_.timeline, *this, kShowScript);
  buildDropTable();
}
