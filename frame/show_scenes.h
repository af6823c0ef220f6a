// The show's scene instances, as the frame passes see them. A slot stays null
// until its scene exists; the passes skip null slots.
#pragma once

#include <initializer_list>

#include "scenes/scene.h"

struct ShowScenes {
  Scene* logo = nullptr;
  Scene* titleLogo = nullptr;
  Scene* torus = nullptr;
  Scene* boxDrop = nullptr;
  Scene* floor = nullptr;
  Scene* flares1 = nullptr;
  Scene* flares2 = nullptr;
  Scene* textOverlay = nullptr;
};

extern ShowScenes showScenes;

// Calls render(pass) on each visible scene of the list, in list order.
void renderScenes(std::initializer_list<Scene*> scenes, RenderPass pass);
// Calls update(t, dt) on each active scene of the list, in list order.
void updateScenes(std::initializer_list<Scene*> scenes, double t, double dt);
