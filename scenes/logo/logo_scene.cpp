// Letter groups through the letter programs: every glyph is one display-list
// call at its letter's matrix.
#include "scenes/logo/logo_scene.h"

#include <algorithm>

#include "render/outline_font.h"
#include "scenes/logo/letter_drawing.h"

namespace {

// Outlines show where the letter is about to burn: ahead of the solid's holes.
constexpr float kOutlineThreshLead = 0.5f;

}  // namespace

int32_t LogoScene::init() {
  return buildLetterPrograms(LetterLook{"FontGlowing.fsf", true});
}

int32_t LogoScene::update(double, double dt) {
  // An inactive scene holds its thresholds where they are, while render goes on as long as
  // `visible` is set.
  if (!active) return 0;
  PtrListCursor cursor;
  cursor.begin(groups_);
  while (auto* group = static_cast<LetterGroup*>(cursor.next()))
    if (group->fades) group->fade(dt);
  return 0;
}

LetterGroup* LogoScene::addLetterGroup(int key) {
  // created_ owns the group and groups_ only points to it. Growth of the vector moves the
  // unique_ptrs, not the groups, so returned pointers stay valid.
  created_.push_back(std::make_unique<LetterGroup>());
  LetterGroup* group = created_.back().get();
  group->key = key;
  groups_.append(group);
  return group;
}

void LogoScene::removeLetterGroup(LetterGroup* group) {
  uint32_t i = 0;
  for (PtrListNode* node = groups_.head; node; node = node->next, ++i)
    if (node->data == group) {
      // removeAt takes a position, hence the counter beside the node. Returning at once avoids
      // stepping on from a removed node; the group itself lives on in created_.
      groups_.removeAt(i);
      return;
    }
}

void LogoScene::setLook(const Material& material, float outlineWidth) {
  material_ = material;
  outlineWidth_ = outlineWidth;
}

int32_t LogoScene::render(RenderPass pass) {
  if (visible) renderLetters(pass, material_, outlineWidth_);
  return 0;
}

void LogoScene::drawLetters(Drawing drawing, uint32_t culledFace) const {
  const OutlineFont& font =
      drawing == Drawing::Outline ? outlineFonts.arialLines : outlineFonts.arialPolygons;
  beginGlyphRun(culledFace);
  for (PtrListNode* node = groups_.head; node; node = node->next) {
    const auto* g = static_cast<const LetterGroup*>(node->data);
    // Groups with another key are skipped here, though update still fades them.
    if (g->key != 0) continue;
    for (int i = 0; i < g->count; ++i) {
      if (g->shown[i] == 0.0f) continue;
      const Mat4& m = g->matrices[i];
      // The letter's own matrix also serves its shadow lookup. A threshold of 0.3 gives the
      // outline 0.8, and 0.7 is capped at 1.
      setLetterUniforms(drawing, m, m, g->sizes[i], g->thresh[i],
                        std::min(g->thresh[i] + kOutlineThreshLead, 1.0f));
      drawGlyphAt(font, m, g->characters[i]);
    }
  }
  endGlyphRun();
}
