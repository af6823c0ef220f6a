// The boxes as the show builds them: 4000 boxes scattered high above the
// ground, the show's tree, and the start-up settling onto it; then, for the
// heaviest part of the show, the drop from the tree. Shared by the tests and
// the box_physics benchmark.
#pragma once

#include "scenes/boxdrop/box_physics.h"
#include "scenes/boxdrop/box_tree.h"

// The step length of a 60 Hz frame, as the scene limits it.
constexpr float kShowStep = 1.0f / 60.0f;

// Adds the 4000 boxes, grows the tree and settles them onto it the way the
// scene's start-up does (100 falling steps, the placement, 40 steps towards
// the tree, all 0.03 s long). Seeds the main generator first.
void buildShowBoxes(BoxSimulation& sim, TreeSkeleton& tree);
// Holds the boxes on the tree until they have arrived, then frees them all
// in a shuffled pool as the tree's drop does.
void dropShowTree(BoxSimulation& sim);
// `steps` frames of integrate + step.
void runSteps(BoxSimulation& sim, int steps, float h);
