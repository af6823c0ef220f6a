// The scenes' prepare() steps (the torus's block mesh and phases, the boxes
// and their settling onto the tree), run on a thread of their own while the
// window, the targets and the content come up.
//
// They draw from the process-wide generators exactly as the inits would, in
// the inits' order and before any init draws: nothing else may draw from
// them, nor touch the scenes, until finish() has returned.
#pragma once

#include <thread>

#include "show/show.h"

class ScenePreparation {
 public:
  // Starts the work, or does nothing when no thread can be had (the inits
  // then do it themselves).
  explicit ScenePreparation(Show& show);
  ~ScenePreparation() { finish(); }
  ScenePreparation(const ScenePreparation&) = delete;
  ScenePreparation& operator=(const ScenePreparation&) = delete;

  // Waits for the work to end.
  void finish();

 private:
  std::thread worker_;
};
