// The title logo: the party's name as ten large white letters of the
// embedded face, each riding beside one of the ten spinning tori and turning
// with it, until at one moment all ten glide in four seconds into a straight
// row, where they stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "base/event_rows.h"
#include "base/math.h"
#include "content/camera_path.h"
#include "content/camera_switcher.h"
#include "scenes/logo/letter_scene.h"
#include "scenes/title_logo/transformed_point.h"

constexpr int kTitleLetters = 10;

// What the letters read of the tori: per wheel its model matrix (only the
// translation is used), its angles in degrees and its ring radius. Set by
// the show to the torus scene's state.
struct TorusAnchors {
  const Mat4* model = nullptr;
  const Vec4* angle = nullptr;
  const float* rad = nullptr;
};

// --- the title's own event (title_logo_scene.cpp) ---
struct GlideIntoRow {
  float seconds;  // every letter leaves its torus for its place in the row
};
using TitleLogoAction = std::variant<GlideIntoRow>;
using TitleLogoRow = EventRow<TitleLogoAction>;

extern const TitleLogoRow kTitleLogoEvents[];
extern const size_t kTitleLogoEventRows;

// What the letters play with, set by the show before init.
struct TitleLogoLinks {
  Timeline* timeline = nullptr;  // where init lays the glide into the row
  TorusAnchors tori;
};

// Draws in the depth, shadow and colour passes.
class TitleLogoScene : public LetterScene {
 public:
  void link(const TitleLogoLinks& links) { links_ = links; }

  // Builds the programs, then the letter paths and their events; 1 when the
  // scaled depth-only or the outline program cannot be built.
  int32_t init() override;
  int32_t update(double t, double dt) override;
  int32_t render(RenderPass pass) override;

  // Each letter's path: beside its torus, then its place in the row; the
  // rows are laid on the timeline when there is one.
  void setupLetterPaths();

  int handle(const GlideIntoRow& glide, double t, double step);

  static const char kText[kTitleLetters + 1];
  static Vec4 letterSize(int i);
  // Letter i's place in the world as the last update left it.
  const Mat4& letterMatrix(int i) const { return letterMatrix_[i]; }

 private:
  void drawLetters(Drawing drawing, uint32_t culledFace) const override;

  TitleLogoLinks links_;
  Mat4 letterMatrix_[kTitleLetters];
  Mat4 torusAnchor_[kTitleLetters];
  Vec4 anchorPoint_[kTitleLetters];
  CameraSwitcher letterPath_[kTitleLetters];
  std::unique_ptr<TransformedPoint> besideTorus_[kTitleLetters];
  std::unique_ptr<FixedPoint> inRow_[kTitleLetters];
};
