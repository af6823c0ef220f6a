// Storage of the frame-wide values and the light set-up.
#include "content/frame_state.h"

DisplayConfig displayConfig;
float fadeLevel = 1.0f;
float channelLevelLeft[kLevelSlots];
float channelLevelRight[kLevelSlots];
Vec4 lightDirection;
Vec4 lightPosition;

void computeLight() {
  lightDirection = Vec4(0.3f, -1.0f, -0.5f, 0.0f);
  lightDirection.normalize();
  const Vec4& d = lightDirection;
  lightPosition = Vec4(-2000.0f * d.x, -2000.0f * d.y + 200.0f, -2000.0f * d.z, 1.0f);
}
