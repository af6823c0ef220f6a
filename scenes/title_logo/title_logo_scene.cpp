// The title letters: following the tori, gliding into the row, drawn in the
// depth, shadow and colour passes.
#include "scenes/title_logo/title_logo_scene.h"

#include <iterator>

#include "content/frame_state.h"
#include "render/outline_font.h"
#include "scenes/logo/letter_drawing.h"

const char TitleLogoScene::kText[kTitleLetters + 1] = "POLDROXL08";

namespace {

// Beside the torus: out along its x axis and past its ring on the spin axis.
constexpr float kAnchorSide = 25.0f;
constexpr float kAnchorBeyondRing = 36.0f;
// The row: x from 300 down in steps of 60, at this height.
constexpr float kRowStartX = 300.0f;
constexpr float kRowStep = 60.0f;
constexpr float kRowHeight = 240.0f;
// The letters leave their tori at this time after the show's offset.
constexpr double kSwitchAfterOffset = 104.8;
constexpr float kGlideSeconds = 4.0f;
constexpr float kOutlineThresh = 0.2f;

const Material kWhite{Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 2.0f};

}  // namespace

const TitleLogoRow kTitleLogoEvents[] = {
    {at(kTimeOffset + kSwitchAfterOffset), GlideIntoRow{kGlideSeconds}},
};
const size_t kTitleLogoEventRows = std::size(kTitleLogoEvents);

int TitleLogoScene::handle(const GlideIntoRow& glide, double t, double) {
  for (CameraSwitcher& path : letterPath_) path.switchNext(t, glide.seconds, 0.0);
  return 0;
}

Vec4 TitleLogoScene::letterSize(int i) {
  // The "P" and the "08" stand taller.
  const bool tall = i == 0 || i == 8 || i == 9;
  return Vec4(40, tall ? 80.0f : 50.0f, 25, 0);
}

int32_t TitleLogoScene::init() {
  if (buildLetterPrograms(LetterLook{"LogoFont.fsf", false}) != 0) return 1;
  setupLetterPaths();
  return 0;
}

void TitleLogoScene::setupLetterPaths() {
  for (int i = 0; i < kTitleLetters; ++i) {
    besideTorus_[i] = std::make_unique<TransformedPoint>(&torusAnchor_[i], &anchorPoint_[i]);
    inRow_[i] = std::make_unique<FixedPoint>(
        Vec4(kRowStartX - kRowStep * static_cast<float>(i), kRowHeight, 0, 0));
    CameraSwitcher& path = letterPath_[i];
    path.core.entries.clear();
    path.addEntry(besideTorus_[i].get());
    path.addEntry(inRow_[i].get());
    path.reset();
  }
  if (links_.timeline) addEventRows(*links_.timeline, *this, kTitleLogoEvents, kTitleLogoEventRows);
}

int32_t TitleLogoScene::update(double t, double dt) {
  if (!active) return 0;
  for (int i = 0; i < kTitleLetters; ++i) {
    Mat4& anchor = torusAnchor_[i];
    anchor.identity();
    const TorusAnchors& tori = links_.tori;
    if (tori.model && tori.angle && tori.rad) {
      const Vec4 at = tori.model[i].translation();
      anchor.setRotation(tori.angle[i]);
      anchor.setTranslation(at.x, at.y, at.z);
      anchorPoint_[i] = Vec4(kAnchorSide, 0, tori.rad[i] + kAnchorBeyondRing, 0);
    }
    const Vec4 p = letterPath_[i].value(t, dt);
    Mat4& m = letterMatrix_[i];
    m.identity();
    m.setRotation(0, 180, 0);  // facing along -z
    m.setTranslation(p.x, p.y, p.z);
  }
  return 0;
}

int32_t TitleLogoScene::render(RenderPass pass) {
  if (visible) renderLetters(pass, kWhite, 1.0f);
  return 0;
}

void TitleLogoScene::drawLetters(Drawing drawing, uint32_t culledFace) const {
  const OutlineFont& font =
      drawing == Drawing::Outline ? outlineFonts.tinsnipsLines : outlineFonts.tinsnipsPolygons;
  // The shadow lookup takes the glyph's own coordinates, not the letter's
  // place in the world; the solid program has no burn threshold.
  const Mat4 glyphSpace;
  beginGlyphRun(culledFace);
  for (int i = 0; i < kTitleLetters; ++i) {
    const Mat4& m = letterMatrix_[i];
    setLetterUniforms(drawing, m, glyphSpace, letterSize(i), 0.0f, kOutlineThresh);
    drawGlyphAt(font, m, static_cast<uint8_t>(kText[i]));
  }
  endGlyphRun();
}
