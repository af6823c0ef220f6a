// The torus's and the box drop's generator-driven start-up on a worker.
#include "show/scene_preparation.h"

#include <system_error>

namespace {

// In init order: the torus draws its pieces from the Lcg before the boxes'
// settling draws from it.
void prepareScenes(Show* show) {
  show->torus.prepare();
  show->boxDrop.prepare();
}

}  // namespace

ScenePreparation::ScenePreparation(Show& show) {
  try {
    worker_ = std::thread(prepareScenes, &show);
  } catch (const std::system_error&) {
    // Left to the inits.
  }
}

void ScenePreparation::finish() {
  if (worker_.joinable()) worker_.join();
}
