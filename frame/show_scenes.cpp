// Scene wiring and show control steps of the show.
#include "frame/show_hooks.h"

int initShowScenes() { return 0; }
void runShowScripts() {}
void runShowFrameEvents(double, double) {}
void updateShowScenes(double, double) {}
