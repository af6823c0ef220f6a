// The title logo: the party's name as ten large white letters of the
// embedded face, each riding beside one of the ten spinning tori and turning
// with it, until at one moment all ten glide in four seconds into a straight
// row, where they stay.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"
#include "base/timeline.h"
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

class TitleLogoScene : public LetterScene {
 public:
  // Builds the programs, then the letter paths and their switch events on
  // `timeline`; 1 when the scaled depth-only or the outline program cannot
  // be built.
  int32_t init() override;
  int32_t update(double t, double dt) override;
  int32_t render(RenderPass pass) override;

  // Each letter's path: beside its torus, then its place in the row; the
  // switch between them is put on the timeline when there is one.
  void setupLetterPaths(Timeline* timeline);

  static const char kText[kTitleLetters + 1];
  TorusAnchors tori;
  Timeline* timeline = nullptr;  // where init puts the glide into the row

  Mat4 letterMatrix[kTitleLetters];
  Mat4 torusAnchor[kTitleLetters];
  Vec4 anchorPoint[kTitleLetters];
  CameraSwitcher letterPath[kTitleLetters];

  static Vec4 letterSize(int i);

 private:
  void drawLetters(Drawing drawing, uint32_t culledFace) const override;

  std::unique_ptr<TransformedPoint> besideTorus_[kTitleLetters];
  std::unique_ptr<FixedPoint> inRow_[kTitleLetters];
};
