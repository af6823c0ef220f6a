// Building the show record again in this process, as the start-up built it,
// from the content the tables hold now: the live show does it when a camera
// path, a shader or the score changed on disk, and then runs the new show
// to the moment it was at.
//
// The start-up keeps what the scenes' inits and the script start from (the
// random generators, the scene and light cameras); the rebuild puts that
// back, so that a rebuilt show runs exactly as a freshly started one with
// the same content. GL objects the old scenes uploaded are not released
// (the show never deletes them); its programs are.
#pragma once

#include "show/show.h"

// Called by the start-up right before the scenes' inits.
void keepShowStartState(const Show& show);
// The record destroyed and made anew in place (references to it stay
// valid): camera paths, scene inits, script; the programs all built again
// from the shader table. Non-zero when an init failed (the show cannot run).
int rebuildShow(Show& show);
