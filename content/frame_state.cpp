// The light set-up of the frame state.
#include "content/frame_state.h"

void computeLight(FrameState& frame) {
  Vec4& d = frame.lightDirection;
  d = Vec4(0.3f, -1.0f, -0.5f, 0.0f);
  d.normalize();
  frame.lightPosition = Vec4(-2000.0f * d.x, -2000.0f * d.y + 200.0f, -2000.0f * d.z, 1.0f);
}
