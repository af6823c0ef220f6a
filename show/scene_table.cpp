// The walks over the scene table's orders.
#include "show/scene_table.h"

// Walks the scenes in the order of one step, passing over empty slots. Drawing needs a scene's
// visible flag and updating its active flag, while the two start-up walks share the init order and
// ignore both. The flags are set from the table in a separate walk, which belongs after the inits.
void renderScenes(const SceneSet& scenes, RenderPass pass, SceneRenderWatch* watch) {
  const SceneOrder& order = orderOf(stepOf(pass));
  for (int i = 0; i < order.count; ++i) {
    const SceneId id = order.ids[i];
    Scene* scene = scenes[id];
    // Skipped before the watch is told, so every before() has its after().
    if (!scene || !scene->visible) continue;
    if (watch) watch->before(id, pass);
    scene->render(pass);
    if (watch) watch->after(id, pass);
  }
}

void updateScenes(const SceneSet& scenes, double t, double dt) {
  const SceneOrder& order = orderOf(SceneStep::Update);
  for (int i = 0; i < order.count; ++i) {
    Scene* scene = scenes[order.ids[i]];
    if (scene && scene->active) scene->update(t, dt);
  }
}

void prepareScenes(const SceneSet& scenes) {
  const SceneOrder& order = orderOf(SceneStep::Init);
  for (int i = 0; i < order.count; ++i)
    if (Scene* scene = scenes[order.ids[i]]) scene->prepare();
}

int32_t initScenes(const SceneSet& scenes) {
  const SceneOrder& order = orderOf(SceneStep::Init);
  for (int i = 0; i < order.count; ++i) {
    Scene* scene = scenes[order.ids[i]];
    if (!scene) continue;
    if (const int32_t result = scene->init(); result != 0) return result;
  }
  return 0;
}

// Overwrites whatever flags the scenes' inits left.
void switchScenesAfterInit(const SceneSet& scenes) {
  for (const SceneRow& row : kSceneTable)
    if (Scene* scene = scenes[row.id]) scene->active = scene->visible = row.onAfterInit ? 1 : 0;
}
