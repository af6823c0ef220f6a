// The show's scenes in one table: each scene once, with its place in the
// order of every step that walks the scenes (the five render passes, the
// inits and the updates). The frame's passes, the start-up and the updates
// all iterate the orders made from this table; nothing else lists scenes.
//
// The passes' orders differ on purpose (the colour pass draws the box drop
// before the tori, the overlay pass starts with the text's ribbons), so each
// row says where its scene stands in each of them.
#pragma once

#include <cstdint>

#include "scenes/scene.h"

enum class SceneId : uint8_t {
  Logo,
  TitleLogo,
  Torus,
  BoxDrop,
  Floor,
  Flares1,  // additive: the lights of the boxes and the tori
  Flares2,  // darkening: the specks of bursting letters
  TextOverlay,
};
constexpr int kSceneCount = 8;

// The steps that walk the scenes, in the order of a row's places.
enum class SceneStep : uint8_t { Shadow, Depth, Velocity, Color, Overlay, Init, Update };
constexpr int kSceneSteps = 7;

constexpr int8_t kNotInStep = -1;
constexpr int8_t kOff = kNotInStep;  // for the table below

struct SceneRow {
  SceneId id;
  const char* name;
  // Position in each step's order (index: SceneStep), kNotInStep = left out.
  int8_t place[kSceneSteps];
  // Active and visible once every init has run; the others wait for an
  // event of the show to switch them on.
  bool onAfterInit;
};

// clang-format off
constexpr SceneRow kSceneTable[kSceneCount] = {
  //                                      shadow depth velocity colour overlay init  update  on
  {SceneId::Logo,        "logo",         {0,     0,    0,       0,     kOff,   0,    2}, true},
  {SceneId::TitleLogo,   "title logo",   {3,     3,    3,       3,     kOff,   1,    7}, false},
  {SceneId::Torus,       "torus",        {1,     1,    1,       2,     kOff,   2,    0}, false},
  {SceneId::BoxDrop,     "box drop",     {2,     2,    2,       1,     kOff,   3,    1}, true},
  {SceneId::Floor,       "floor",        {kOff,  5,    kOff,    4,     kOff,   4,    3}, true},  // casts no shadow, never moves
  {SceneId::Flares1,     "flares 1",     {kOff,  kOff, kOff,    kOff,  1,      5,    4}, false},
  {SceneId::Flares2,     "flares 2",     {kOff,  kOff, kOff,    kOff,  2,      6,    5}, false},
  {SceneId::TextOverlay, "text overlay", {4,     4,    4,       kOff,  0,      7,    6}, true},
};
// clang-format on

constexpr bool rowsInIdOrder() {
  for (int i = 0; i < kSceneCount; ++i)
    if (static_cast<int>(kSceneTable[i].id) != i) return false;
  return true;
}
static_assert(rowsInIdOrder(), "kSceneTable holds one row per SceneId, in SceneId order");

// One step's scenes in the step's order.
struct SceneOrder {
  int count = 0;
  SceneId ids[kSceneCount] = {};
};

constexpr SceneOrder sceneOrder(SceneStep step) {
  SceneOrder order;
  const int s = static_cast<int>(step);
  for (int place = 0; place < kSceneCount; ++place)
    for (const SceneRow& row : kSceneTable)
      if (row.place[s] == place) order.ids[order.count++] = row.id;
  return order;
}

// Every step's places run 0, 1, 2 ... without gaps or doubles.
constexpr bool placesComplete() {
  for (int s = 0; s < kSceneSteps; ++s) {
    int inStep = 0;
    for (const SceneRow& row : kSceneTable) inStep += row.place[s] != kNotInStep;
    for (int place = 0; place < inStep; ++place) {
      int holders = 0;
      for (const SceneRow& row : kSceneTable) holders += row.place[s] == place;
      if (holders != 1) return false;
    }
  }
  return true;
}
static_assert(placesComplete(), "each step's places in kSceneTable run 0, 1, 2 ... once each");

constexpr SceneStep stepOf(RenderPass pass) {
  switch (pass) {
    case PassShadow:
      return SceneStep::Shadow;
    case PassDepth:
      return SceneStep::Depth;
    case PassVelocity:
      return SceneStep::Velocity;
    case PassColor:
      return SceneStep::Color;
    case PassOverlay:
      break;
  }
  return SceneStep::Overlay;
}

// The orders, made once at compile time.
inline constexpr SceneOrder kSceneOrders[kSceneSteps] = {
    sceneOrder(SceneStep::Shadow), sceneOrder(SceneStep::Depth),   sceneOrder(SceneStep::Velocity),
    sceneOrder(SceneStep::Color),  sceneOrder(SceneStep::Overlay), sceneOrder(SceneStep::Init),
    sceneOrder(SceneStep::Update),
};

constexpr const SceneOrder& orderOf(SceneStep step) {
  return kSceneOrders[static_cast<int>(step)];
}

constexpr const SceneRow& rowOf(SceneId id) {
  return kSceneTable[static_cast<int>(id)];
}

// The show's scene objects by id; a slot stays null until its scene exists,
// and the walks skip null slots.
struct SceneSet {
  Scene* slots[kSceneCount] = {};

  Scene*& operator[](SceneId id) { return slots[static_cast<int>(id)]; }
  Scene* operator[](SceneId id) const { return slots[static_cast<int>(id)]; }
};

// Sees every scene's render of a pass, right before and right after it (the
// frame's GL state check).
class SceneRenderWatch {
 public:
  virtual void before(SceneId scene, RenderPass pass) = 0;
  virtual void after(SceneId scene, RenderPass pass) = 0;

 protected:
  ~SceneRenderWatch() = default;
};

// render(pass) on each visible scene of the set, in the pass's order;
// `watch` (when given) sees each call.
void renderScenes(const SceneSet& scenes, RenderPass pass, SceneRenderWatch* watch = nullptr);
// update(t, dt) on each active scene of the set, in the update order.
void updateScenes(const SceneSet& scenes, double t, double dt);
// Sets each scene's active and visible flags to its row's onAfterInit.
void switchScenesAfterInit(const SceneSet& scenes);
// prepare() of each scene in the init order.
void prepareScenes(const SceneSet& scenes);
// init() of each scene in the init order; stops at the first failure and
// returns its result (later scenes are not initialised).
int32_t initScenes(const SceneSet& scenes);
