// Text items: laying lines down, showing and bursting their letters, and the
// ribbon in the overlay pass.
#include "scenes/text_overlay/text_overlay_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "content/random.h"
#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "render/outline_font.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/ribbon.h"

namespace {

// A letter appears fully burning and solidifies in 1 / 0.35 s, about 2.9 s.
constexpr float kBurnInRate = 0.35f;
constexpr float kBurnInFrom = 1.0f;

// Specks start 10 units out from the letter's centre along their velocity
// and move 0.6 of it per step; the letter's spacing pulls them along the line.
constexpr float kSpeckStart = 10.0f;
constexpr float kSpeckStep = 0.6f;
constexpr float kSpeckShade = 0.1f;  // of the speed, as colour
constexpr float kSpeckSize = 10.0f;

constexpr float kRibbonLineWidth = 2.0f;

// Rescales the tracks' key times in place, so each line sharing the path sees the change.
void normalizePathTimes(CameraPath& path) {
  for (ValueSource* c : {path.x, path.y, path.z}) {
    auto* track = dynamic_cast<TrackValue*>(c);
    if (track && track->track) track->track->normalizeTimes();
  }
}

Vec4 add(const Vec4& a, const Vec4& b, float k) {
  return Vec4(a.x + b.x * k, a.y + b.y * k, a.z + b.z * k, a.w + b.w * k);
}

}  // namespace

// Resets the look and the up axis only; lines already added stay in the list.
int32_t TextOverlayScene::init() {
  vanishDelay_ = 4.0f;
  letterSize_ = Vec4(30, 30, 30, 30);
  fixedDirectionOn_ = false;
  return 0;
}

// The delay is read at every update, so it also governs letters already showing. The size is taken
// when a letter appears, and its y also sets the width of the ribbons at every frame.
void TextOverlayScene::setLetterLook(float vanishDelay, const Vec4& letterSize) {
  vanishDelay_ = vanishDelay;
  letterSize_ = letterSize;
}

// Letter frames already built keep their old axis, but the ribbons read the axis at each render
// and turn to the new one at once.
void TextOverlayScene::fixDirection(const Vec4& up) {
  fixedDirection_ = up;
  fixedDirectionOn_ = true;
}

bool TextOverlayScene::addTextFromFile(const char* text, const char* pathFile, float spread,
                                       double start, double end) {
  std::unique_ptr<CameraPath> path = loadCameraPath(pathFile);
  if (!path) return false;
  return addTextOnPath(text, keepPath(std::move(path)), spread, start, end);
}

CameraPath* TextOverlayScene::keepPath(std::unique_ptr<CameraPath> path) {
  keptPaths_.push_back(std::move(path));
  // The vector may move its pointers as it grows, but the path itself stays put, so the returned
  // address remains valid.
  return keptPaths_.back().get();
}

bool TextOverlayScene::addTextOnPath(const char* text, CameraPath* path, float spread, double start,
                                     double end) {
  // Items are allocated one by one because the list holds their raw addresses, which growth of the
  // vector must not change.
  created_.push_back(std::make_unique<TextItem>());
  TextItem& item = *created_.back();
  // Must come before the clone below, so that path and offset path answer to the same parameter
  // range.
  normalizePathTimes(*path);
  item.path = path;
  // A clone with zero shift gives the line its own keys, which frameLetters can move without
  // disturbing other lines on the path.
  item.offsetPath = path->cloneShifted(0, 0, 0, 0);
  item.start = start;
  item.end = end;
  layOutText(item, text, spread,
             links_.metrics ? links_.metrics : outlineFonts.arialPolygons.metrics);
  // Needs the logo link to be set. The line gets its own group, so the fade settings written by
  // showLetter do not reach other lines.
  item.group = links_.logo->addLetterGroup(0);
  items_.append(&item);
  return true;
}

Vec4 TextOverlayScene::upDirection() const {
  return fixedDirectionOn_ ? fixedDirection_ : camera.world.column(1);
}

int32_t TextOverlayScene::update(double t, double) {
  if (!active) return 0;
  for (PtrListNode* node = items_.head; node; node = node->next)
    updateItem(*static_cast<TextItem*>(node->data), t);
  return 0;
}

void TextOverlayScene::updateItem(TextItem& item, double t) {
  if (t <= item.start) return;
  // A line from 10 to 14 has raw progress 1.5 and progress 1 at time 16. The raw value keeps
  // growing so that the ribbon can fade out after the writing is done.
  item.rawProgress = static_cast<float>((t - item.start) / (item.end - item.start));
  item.progress = std::min(item.rawProgress, 1.0f);
  // The up axis is sampled once, at the first update after the start; later camera turns do not
  // tilt the letters.
  if (!item.framed) frameLetters(item, upDirection());
  const LetterGroup& g = *item.group;
  for (int j = 0; j < item.letterCount; ++j) {
    const int slot = item.letterSlots[j];
    // A negative slot means the letter is still waiting for the front. After a burst the slot
    // stays set while `shown` is 0, so the letter neither reappears nor bursts twice.
    if (slot < 0) {
      if (item.letterParameters[j] < item.progress) showLetter(item, j, t);
    } else if (t - g.appearTime[slot] > vanishDelay_ && g.shown[slot] == 1.0f) {
      burstLetter(item, j);
    }
  }
}

void TextOverlayScene::showLetter(TextItem& item, int j, double t) {
  LetterGroup& g = *item.group;
  const int slot =
      g.addLetter(static_cast<uint8_t>(item.text[j]), item.letterMatrices[j], letterSize_);
  item.letterSlots[j] = slot;
  // The threshold belongs to the slot, so each letter burns in from its own start, while the fade
  // settings below are common to the group and rewritten with the same values.
  g.thresh[slot] = kBurnInFrom;
  g.fades = true;
  g.fadeRate = kBurnInRate;
  g.fadeFloor = 0.0f;
  g.appearTime[slot] = static_cast<float>(t);
}

void TextOverlayScene::burstLetter(TextItem& item, int j) {
  LetterGroup& g = *item.group;
  const int slot = item.letterSlots[j];
  // Hidden before the flare check, so the letter still vanishes when no flare scene is linked.
  g.shown[slot] = 0.0f;
  FlareScene* flares = links_.flares;
  if (!flares) return;
  const Vec4 spacing = letterSpacing(item, j);
  const Vec4 centre = g.letterCentre(slot);
  for (int k = 0; k < kBurstSpecks; ++k) {
    // Drawn in separate statements to fix the order z, y, x; reordering them would hand the random
    // numbers to other axes.
    const float z0 = static_cast<float>(randomSigned());
    const float y0 = static_cast<float>(randomSigned());
    const float x0 = static_cast<float>(randomSigned());
    const float c = static_cast<float>(randomUnit()) * kSpeckStep;
    // The random part is added unscaled and only the spacing is scaled by c. The last letter has
    // zero spacing, so its specks spread without a pull along the line.
    const Vec4 v(spacing.x * c + x0, spacing.y * c + y0, spacing.z * c + z0, spacing.w * c);
    const float shade = kSpeckShade * std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The two points lie 10 v and 9.4 v from the centre, and their difference is the step of 0.6
    // v.
    flares->emit(FlareSpawn{add(centre, v, kSpeckStart), add(centre, v, kSpeckStart - kSpeckStep),
                            Vec4(shade, shade, shade, shade), 1.0f});
  }
  flares->setSize(kSpeckSize);
  flares->startMoving();
  // The first burst switches the specks on.
  flares->visible = 1;
  flares->active = 1;
}

int32_t TextOverlayScene::render(RenderPass pass) {
  if (!visible || pass != PassOverlay) return 0;
  // With no program bound the fixed pipeline draws, which is what makes the glColor4f alphas below
  // count.
  gl.UseProgram(0);
  glColor4f(1, 1, 1, 1);
  glLineWidth(kRibbonLineWidth);
  // The strip can be seen from either side as the camera moves, so neither face may be culled.
  glDisable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_BLEND);
  // Additive blending scales the white by its alpha and adds it, so the order in which ribbons are
  // drawn does not matter.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_LIGHTING);
  // Taken afresh each frame: without a fixed direction the ribbon's width follows the camera,
  // unlike the letters' frames.
  const Vec4 up = upDirection();
  const Vec4 offset(-letterSize_.y * up.x, -letterSize_.y * up.y, -letterSize_.y * up.z,
                    -letterSize_.y * up.w);
  for (PtrListNode* node = items_.head; node; node = node->next)
    drawRibbon(*static_cast<const TextItem*>(node->data), offset);
  // Depth writes stay off: the overlay pass turns them on at its end.
  glDisable(GL_BLEND);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glLineWidth(1.0f);
  return 0;
}

void TextOverlayScene::drawRibbon(const TextItem& item, const Vec4& offset) const {
  // Lines that have not started still hold progress 0.
  if (item.progress <= 0) return;
  RibbonRow rows[kRibbonMaxRows];
  // Progress 0.5 gives 18 rows and full progress 34, which just fills the array; below 1/32 there
  // are none.
  const int count = ribbonRows(item.progress, item.rawProgress, rows);
  if (count == 0) return;
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i < count; ++i) {
    const Vec4 p = item.path->value(rows[i].u, 0);
    // The colour must precede its vertex, since GL attaches the current colour when the vertex is
    // issued. Off-path and on-path vertices alternate to form the strip.
    glColor4f(1, 1, 1, rows[i].alphaOffset);
    glVertex3f(p.x + offset.x, p.y + offset.y, p.z + offset.z);
    glColor4f(1, 1, 1, rows[i].alphaPath);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}
