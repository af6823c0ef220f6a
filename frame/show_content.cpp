// Content steps of the show: seeds, palette, camera paths, fonts, textures.
#include "frame/show_hooks.h"

void seedShowRandom() {}
int setupShowContent() { return 0; }
