// The scenes' start-up work that needs no GL (the torus's block mesh and
// phases, the boxes and their settling onto the tree), run on a thread of
// its own while the window, the targets and the content come up.
//
// It draws from the process-wide generators exactly as the inits would, in
// the inits' order and before any later init draws: nothing else may draw
// from them, nor touch the two scenes, until finish() has returned. The
// inits then find the work done; a record whose inits run without it (a
// restart) does the same work inside them.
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
