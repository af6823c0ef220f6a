// A show record made anew at the moment the show starts, for the live show's
// seeks back: the show's state depends on its whole history, so the way to
// an earlier moment runs from the start again, as a capture does.
//
// Start-up keeps what a record's own start-up steps begin from: the random
// generators as seeded, before the scenes' preparation draws from them, and
// the scene camera and the frame state right before the scenes' inits. A new
// record repeats the steps that fill a record from there on
// (the camera paths, the inits, the script), so it is the record start-up
// made, while what start-up made once for the process (window, targets,
// textures, fonts, programs, the sound) stays as it is.
#pragma once

#include <memory>

#include "frame/show_seek.h"
#include "show/show.h"

// Called by startShow once the generators are seeded, before anything draws.
void keepShowRandom();
// Called by startShow right before the scenes' inits.
void keepShowStart(const Show& show);
// Null when no start was kept or a step failed (the reason was printed).
// With a host, the events are read and the seek's bar shown while the new
// record's boxes settle, and a quit asked for then ends the restart at once:
// null with *ended set. The programs older records drew with are deleted:
// none of them may draw after this call.
std::unique_ptr<Show> restartShow(FrameHost* host = nullptr, HeldKeys* held = nullptr,
                                  bool* ended = nullptr);
