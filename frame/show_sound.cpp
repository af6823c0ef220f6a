// Sound steps of the show. Until the song player and the output thread are
// wired in, the show runs silent and the levels stay 0.
#include "frame/show_hooks.h"

void startShowSound() {}
void playShowSound() {}
void sampleShowLevels() {}
void stopShowSound() {}
