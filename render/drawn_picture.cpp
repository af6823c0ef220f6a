// The drawn picture's size, one record for the module.
#include "render/drawn_picture.h"

namespace {

struct DrawnPicture {
  PictureSize size;
  float scale = 1.0f;
};
DrawnPicture drawn;

}  // namespace

void setDrawnPicture(const PictureSize& size) {
  drawn.size = size;
  drawn.scale = pictureScale(size.width);
}

const PictureSize& drawnPicture() {
  return drawn.size;
}

float drawnPictureScale() {
  return drawn.scale;
}
