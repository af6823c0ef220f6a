// The show's scene instances, as the frame passes see them: slots by scene
// id, iterated in the orders of the scene table (show/scene_table.h).
#pragma once

#include "show/scene_table.h"

extern SceneSet showScenes;
