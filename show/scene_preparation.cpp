// The scenes' prepare() steps on a worker.
#include "show/scene_preparation.h"

#include <system_error>

#include "show/scene_table.h"

namespace {

void prepareShowScenes(Show* show) {
  prepareScenes(show->stage.scenes);
}

}  // namespace

ScenePreparation::ScenePreparation(Show& show) {
  try {
    worker_ = std::thread(prepareShowScenes, &show);
  } catch (const std::system_error&) {
    // Left to the inits.
  }
}

void ScenePreparation::finish() {
  if (worker_.joinable()) worker_.join();
}
