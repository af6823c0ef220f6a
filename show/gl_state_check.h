// The GL state contract between the frame's passes and the scenes (written
// out in render/gl_state.h), checked around every scene's render: the state
// the pass hands over before it, the state the scene found after it.
//
// The show installs one that stops the program at the first breach in debug
// builds; tests install their own and read what it found.
#pragma once

#include <string>
#include <vector>

#include "render/gl_state.h"
#include "show/scene_table.h"

class GlStateCheck : public SceneRenderWatch {
 public:
  // With `stopAtBreach`, a breach asserts with its description.
  explicit GlStateCheck(bool stopAtBreach) : stopAtBreach_(stopAtBreach) {}

  void before(SceneId scene, RenderPass pass) override;
  void after(SceneId scene, RenderPass pass) override;

  // Each breach as "<scene> in pass <n>: <what changed>".
  const std::vector<std::string>& breaches() const { return breaches_; }
  int scenesChecked() const { return checked_; }

 private:
  void breach(SceneId scene, RenderPass pass, const char* what, const char* change);

  bool stopAtBreach_;
  GlStateRecord found_;
  std::vector<std::string> breaches_;
  int checked_ = 0;
};
