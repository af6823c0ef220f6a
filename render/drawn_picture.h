// The size of the picture the passes draw, for the quantities they measure
// in pixels: the lit programs' screen coordinates, the bloom's levels, line
// widths, the progress bar. Each is given in pixels of the 800 x 450
// picture and multiplied by drawnPictureScale(), so that every size draws
// the same picture.
//
// Set once at start-up, before the first frame; until then (tests that draw
// without the show's start-up) it is 800 x 450. Main thread only.
#pragma once

#include "content/picture_size.h"

void setDrawnPicture(const PictureSize& size);
const PictureSize& drawnPicture();
// Picture pixels per pixel of the 800 x 450 picture (1 at the default).
float drawnPictureScale();
