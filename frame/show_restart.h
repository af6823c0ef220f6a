// A show record made anew at the moment the show starts, for the live show's
// seeks back: the show's state depends on its whole history, so the way to
// an earlier moment runs from the start again, as a capture does.
//
// Start-up keeps what a record's own start-up steps begin from (the random
// generators, the scene camera, the frame state) right before the scenes'
// inits; a new record repeats the steps that fill a record from there on
// (the camera paths, the inits, the script), so it is the record start-up
// made, while what start-up made once for the process (window, targets,
// textures, fonts, programs, the sound) stays as it is.
#pragma once

#include <memory>

#include "show/show.h"

// Called by startShow right before the scenes' inits.
void keepShowStart(const Show& show);
// Null when no start was kept or a step failed (the reason was printed).
std::unique_ptr<Show> restartShow();
