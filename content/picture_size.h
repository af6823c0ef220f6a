// The size of the picture the show draws, and the window it is shown in.
//
// The show was composed at 800 x 450 in an 800 x 600 window. Any other 16:9
// size draws the same picture with more pixels: every quantity of the passes
// that is measured in pixels is taken in pixels of the 800 x 450 picture and
// multiplied by the picture's scale (width / 800), so a 1600 x 900 picture
// scaled down is the 800 x 450 one. The layouts below say where the picture
// sits in its window; the bars around it stay black.
#pragma once

#include <string>

#include "content/frame_state.h"

// The picture the show was composed at.
constexpr int kReferenceWidth = 800;
constexpr int kReferenceHeight = 450;

// The sizes --size takes: exactly 16:9, from 640 x 360 to 3840 x 2160.
constexpr int kMinPictureWidth = 640;
constexpr int kMaxPictureWidth = 3840;

struct PictureSize {
  int width = kReferenceWidth;
  int height = kReferenceHeight;
};

// "1920x1080" (an x or X between the numbers); false with a one-line
// reason naming `what` (the option) when the text is not a size, not
// 16:9 or outside the range.
bool parsePictureSize(const char* text, const char* what, PictureSize* size, std::string* error);

// The largest 16:9 picture, in steps of 16 x 9 and at most 3840 x 2160, that
// fits a width x height window (for full screen at the desktop's own size;
// no smaller than 16 x 9).
PictureSize fitPicture(int width, int height);

// Picture pixels per pixel of the 800 x 450 picture.
inline float pictureScale(int pictureWidth) {
  return static_cast<float>(pictureWidth) / static_cast<float>(kReferenceWidth);
}

// Side of the square shadow map for the picture: 2048 at 800 x 450, and the
// power of two nearest 2048 times the picture's scale (at most 8192), so a
// shadow's edge keeps about as many map texels per picture pixel.
int shadowMapSize(const PictureSize& picture);

// The layouts set the window and target sizes of a configuration (and its
// full-screen switch where they say so), nothing else.
//
// The default layout scaled to the picture: a 4:3 window with a bar of a
// sixth of the picture's height above and below it (800 x 450 gives the
// default sizes exactly). The capture's stand-in window.
void layOutLetterboxed(const PictureSize& picture, DisplayConfig* config);
// A window exactly the picture's size, no bars; not full screen.
void layOutWindowed(const PictureSize& picture, DisplayConfig* config);
// Full screen at the desktop's own size (the display mode stays as it is),
// the largest picture that fits centred in it.
void layOutDesktop(int desktopWidth, int desktopHeight, DisplayConfig* config);
