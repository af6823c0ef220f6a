// The logo scene: draws every letter group in its list as lit, shadowed and
// fogged 3-D letters that burn open from noise-shaped holes, and lowers the
// thresholds of the groups that fade.
//
// Groups are created here and never destroyed: their owners (box drop, text
// overlay) keep the pointers and may keep writing into a group after it has
// been taken out of the list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ptr_list.h"
#include "render/spot_light.h"
#include "scenes/logo/letter_group.h"
#include "scenes/logo/letter_scene.h"

// Draws in the depth, shadow and colour passes.
class LogoScene : public LetterScene {
 public:
  // 1 when the outline or the scaled depth-only program cannot be built.
  int32_t init() override;
  int32_t update(double t, double dt) override;
  int32_t render(RenderPass pass) override;

  // A new, empty group appended to the drawing list.
  LetterGroup* addLetterGroup(int key);
  // Takes the group out of the drawing list; a group not in it is ignored.
  void removeLetterGroup(LetterGroup* group);

  // The letters' look from now on: their material and the line width of
  // their outlines in pixels (the show script changes it once).
  void setLook(const Material& material, float outlineWidth);

  const PtrList& groups() const { return groups_; }  // of LetterGroup, drawn in insertion order
  const Material& material() const { return material_; }
  float outlineWidth() const { return outlineWidth_; }

 private:
  void drawLetters(Drawing drawing, uint32_t culledFace) const override;

  Material material_{Vec4(0.15f, 0.15f, 0.15f, 1), Vec4(0.2f, 0.2f, 0.16f, 1),
                     Vec4(0.3f, 0.3f, 0.3f, 1), 8.0f};
  float outlineWidth_ = 2.0f;
  PtrList groups_;

  std::vector<std::unique_ptr<LetterGroup>> created_;
};
