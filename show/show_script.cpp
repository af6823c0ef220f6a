// The show script: one table of timeline events and the handlers it names.
#include "show/show_script.h"

#include <algorithm>
#include <cmath>

#include "content/camera_switcher.h"
#include "content/frame_state.h"
#include "content/random.h"
#include "render/camera.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/text_overlay_scene.h"

ShowScriptState showScriptState;

namespace {

ShowCast cast;

// The constants the events point to; they live as long as the timeline.
const float kMinusOne = -1.0f, kOne = 1.0f, kFive = 5.0f, kSix = 6.0f, kTen = 10.0f,
            kTwelve = 12.0f, kZero = 0.0f;
const float kFov40 = 40.0f, kFov42 = 42.0f, kFov60 = 60.0f, kFov70 = 70.0f;

uintptr_t ptr(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}
float valueAt(uintptr_t p) {
  return p ? *reinterpret_cast<const float*>(p) : 0.0f;
}

enum class Arg : uint8_t { None, Eye, Aim, TitleLogo };

struct ScriptEvent {
  double start;
  double end;   // continuous events only
  double rate;  // continuous events: calls per second, 0 = every frame
  bool continuous;
  TimelineCallback handler;
  Arg target;       // arg1 when it names a part of the show
  const float* a1;  // arg1 when it points to a constant
  const float* a2;
  const float* a3;
};

// Start times are computed in double from the widened single-precision
// constants, as the scenes' own events are.
constexpr double T0 = kTimeOffset;
constexpr double R = static_cast<double>(static_cast<float>(kShowConstantR));

// clang-format off
const ScriptEvent kScript[] = {
  //  start          end    rate  cont.  handler            target          arg1        arg2     arg3
  {1.0,            10.0,  0,  true,  fadeStep,          Arg::None,      &kMinusOne, &kTwelve, nullptr},  // fade in to 0.25
  {0.0,            0,     0,  false, setFieldOfView,    Arg::None,      &kFov42,    nullptr, nullptr},
  {24.5,           42.0,  10, true,  dropNextBox,       Arg::None,      nullptr,    nullptr, nullptr},  // boxes fall one by one
  {T0 + 44.5,      0,     0,  false, switchCamera,      Arg::Eye,       nullptr,    nullptr, nullptr},  // cut to the drop
  {T0 + 44.5,      0,     0,  false, switchCamera,      Arg::Aim,       nullptr,    nullptr, nullptr},
  {T0 + 44.5,      0,     0,  false, setFieldOfView,    Arg::None,      &kFov40,    nullptr, nullptr},
  {T0 + 47.0,      0,     0,  false, switchCamera,      Arg::Eye,       nullptr,    nullptr, nullptr},
  {T0 + 47.0,      0,     0,  false, switchCamera,      Arg::Aim,       nullptr,    nullptr, nullptr},
  {T0 + 47.0,      0,     0,  false, setFieldOfView,    Arg::None,      &kFov60,    nullptr, nullptr},
  {T0 + 49.0,      0,     0,  false, switchCamera,      Arg::Eye,       nullptr,    nullptr, &kFive},
  {T0 + 49.0,      0,     0,  false, switchCamera,      Arg::Aim,       nullptr,    nullptr, &kFive},
  {T0 + 49.0,      0,     0,  false, setFieldOfView,    Arg::None,      &kFov60,    nullptr, nullptr},
  {(R - 6) + T0,   0,     0,  false, switchCamera,      Arg::Eye,       nullptr,    &kSix,   &kZero},  // blend onto the tori
  {(R - 6) + T0,   0,     0,  false, switchCamera,      Arg::Aim,       nullptr,    &kSix,   &kZero},
  {(R - 6) + T0,   0,     0,  false, setFieldOfView,    Arg::None,      &kFov60,    nullptr, nullptr},
  {88.0,           0,     0,  false, switchCamera,      Arg::Eye,       nullptr,    nullptr, nullptr},  // title part, behind black
  {88.0,           0,     0,  false, switchCamera,      Arg::Aim,       nullptr,    nullptr, nullptr},
  {88.0,           0,     0,  false, setFieldOfView,    Arg::None,      &kFov70,    nullptr, nullptr},
  {88.0,           0,     0,  false, startTitleLogo,    Arg::TitleLogo, nullptr,    nullptr, nullptr},
  {86.0,           88.0,  0,  true,  fadeStep,          Arg::None,      &kOne,      &kOne,   nullptr},  // blackout
  {88.5,           100.0, 0,  true,  fadeStep,          Arg::None,      &kMinusOne, &kFive,  nullptr},  // title fades in
  {T0 + 104.8,     0,     0,  false, switchCamera,      Arg::Eye,       nullptr,    &kTen,   nullptr},  // onto the invitation
  {T0 + 104.8,     0,     0,  false, switchCamera,      Arg::Aim,       nullptr,    &kTen,   nullptr},
  {130.0,          0,     0,  false, rebuildTree,       Arg::None,      nullptr,    nullptr, nullptr},
  {132.0,          200.0, 0,  true,  returnBoxesToTree, Arg::None,      nullptr,    nullptr, nullptr},
  {150.0,          170.0, 0,  true,  fadeStep,          Arg::None,      &kOne,      &kFive,  nullptr},  // fade out
};
// clang-format on

uintptr_t firstArgument(const ScriptEvent& e) {
  switch (e.target) {
    case Arg::Eye:
      return ptr(cast.eye);
    case Arg::Aim:
      return ptr(cast.aim);
    case Arg::TitleLogo:
      return ptr(cast.titleLogo);
    case Arg::None:
      break;
  }
  return ptr(e.a1);
}

}  // namespace

int fadeStep(double, double step, uintptr_t speed, uintptr_t per, uintptr_t, uintptr_t) {
  const float v = fadeLevel + valueAt(speed) / valueAt(per) * static_cast<float>(step);
  fadeLevel = std::clamp(v, 0.0f, 1.0f);
  return 0;
}

int setFieldOfView(double, double, uintptr_t value, uintptr_t, uintptr_t, uintptr_t) {
  displayConfig.fieldOfView = valueAt(value);
  return 0;
}

int switchCamera(double t, double, uintptr_t switcher, uintptr_t duration, uintptr_t offset,
                 uintptr_t) {
  const float d = valueAt(duration);
  if (switcher) reinterpret_cast<CameraSwitcher*>(switcher)->switchNext(t, d, valueAt(offset));
  // A cut must not show up as camera motion in this frame's velocity pass.
  if (d == 0.0f) camera.cutFrames = 1;
  return 0;
}

int dropNextBox(double, double, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  ShowScriptState& s = showScriptState;
  if (s.dropIndex >= kDropTableSize) return 1;
  if (cast.boxes) cast.boxes->releaseBox(s.dropTable[s.dropIndex]);
  ++s.dropIndex;
  return 0;
}

int startTitleLogo(double, double, uintptr_t titleLogo, uintptr_t, uintptr_t, uintptr_t) {
  if (Scene* scene = reinterpret_cast<Scene*>(titleLogo)) scene->active = scene->visible = 1;
  // From the title on, letters are white-lit with thin outlines, the lines'
  // letters wider and flatter, and they stay longer.
  if (cast.logo) {
    const Vec4 white(1, 1, 1, 1);
    cast.logo->material = Material{white, white, white, 32.0f};
    cast.logo->outlineWidth = 1.0f;
  }
  if (cast.textOverlay) {
    cast.textOverlay->vanishDelay = 7.0f;
    cast.textOverlay->letterSize = Vec4(40, 25, 20, 0);
  }
  // The tree is rebuilt beside the title row at 130 s.
  if (cast.boxes) cast.boxes->translateTree(Vec4(90, 0, 0, 0));
  return 0;
}

int rebuildTree(double, double, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  if (cast.boxes) {
    cast.boxes->placeOnTree();
    cast.boxes->releaseAll();
  }
  return 0;
}

int returnBoxesToTree(double, double step, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  ShowScriptState& s = showScriptState;
  const int32_t total = cast.boxes ? cast.boxes->boxCount() : 0;
  s.returnCarry += step;
  const int64_t n = static_cast<int64_t>(s.returnCarry * kReturnRate);
  s.returnCarry -= n / kReturnRate;
  if (s.returnCount >= total) return 1;
  for (int64_t k = 0; k < n && s.returnCount < total; ++k)
    cast.boxes->setBoxState(s.returnCount++, 0.0f);
  return 0;
}

void buildDropTable() {
  ShowScriptState& s = showScriptState;
  if (!cast.boxes) return;
  const int32_t c = cast.boxes->boxCount();
  if (c <= 0) return;
  for (int32_t& entry : s.dropTable) {
    // Draws until a box far enough out comes up; the bound only matters for a
    // tree without such boxes, which would otherwise never end the start-up.
    for (int32_t draw = 0; draw < kDropMaxDraws; ++draw) {
      const double r = randomUnit();
      entry = static_cast<int32_t>((static_cast<int32_t>(r * c) + c - 1) * 0.5);
      const Vec4 p = cast.boxes->boxCentre(entry);
      if (std::sqrt(p.x * p.x + p.z * p.z) > kDropMinRadius) break;
    }
  }
}

void runShowScript(const ShowCast& showCast) {
  cast = showCast;
  for (const ScriptEvent& e : kScript) {
    cast.timeline->add(e.handler, firstArgument(e), ptr(e.a2), ptr(e.a3), 0,
                       e.continuous ? kEventContinuous : kEventOnce, e.start,
                       e.continuous ? e.end : 0, e.continuous ? e.rate : 0);
  }
  buildDropTable();
}
