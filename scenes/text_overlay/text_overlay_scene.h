// The text overlay: lines of the invitation written into the world along
// paths. A faint ribbon sweeps along the path, the letters appear behind its
// front as burning 3-D letters that solidify within about three seconds, and
// some seconds later each letter bursts into a small cloud of dark specks.
//
// The letters live in letter groups of the logo scene, which draws them in
// the depth, shadow and colour passes; this scene draws only the ribbons, in
// the overlay pass, and hands the bursts to a darkening flare scene.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/math.h"
#include "base/ptr_list.h"
#include "content/camera_path.h"
#include "scenes/scene.h"
#include "scenes/text_overlay/text_item.h"

class FlareScene;
class LogoScene;

// What the lines are made with, set by the show before they are laid down.
struct TextOverlayLinks {
  LogoScene* logo = nullptr;     // holds and draws the letters
  FlareScene* flares = nullptr;  // the darkening instance: the bursts' specks
  // Glyph widths the lines are measured with (the bold solid face's); null
  // takes the face's own.
  const GlyphOutlineMetrics* metrics = nullptr;
};

// Draws in the overlay pass only.
class TextOverlayScene : public Scene {
 public:
  // Dark specks a bursting letter breaks into.
  static constexpr int kBurstSpecks = 50;

  void link(const TextOverlayLinks& links) { links_ = links; }

  // Back to the first part's look, the lines' up axis the camera's.
  int32_t init() override;
  int32_t update(double t, double dt) override;
  int32_t render(RenderPass pass) override;

  // Loads the path from the path archive and continues as addTextOnPath;
  // false (and nothing added) when the file is not there.
  bool addTextFromFile(const char* text, const char* pathFile, float spread, double start,
                       double end);
  // A line along `path`, covering the middle `spread` of it, written from
  // show time start until end. Maps the path's key times onto [0, 1]; the
  // path must outlive the scene.
  bool addTextOnPath(const char* text, CameraPath* path, float spread, double start, double end);
  // Keeps `path` as long as the scene lives, for lines laid along it.
  CameraPath* keepPath(std::unique_ptr<CameraPath> path);

  // The letters' look from now on: seconds a letter stays before it bursts,
  // and the size a letter takes when it appears.
  void setLetterLook(float vanishDelay, const Vec4& letterSize);
  // Lines that start from now on keep `up` instead of the camera's up axis.
  void fixDirection(const Vec4& up);

  const PtrList& items() const { return items_; }  // of TextItem, in the order added
  float vanishDelay() const { return vanishDelay_; }
  const Vec4& letterSize() const { return letterSize_; }
  // The up axis of lines that start from now on: the fixed one, or null
  // for the camera's.
  const Vec4* fixedDirection() const { return fixedDirectionOn_ ? &fixedDirection_ : nullptr; }

 private:
  Vec4 upDirection() const;
  void updateItem(TextItem& item, double t);
  void showLetter(TextItem& item, int j, double t);
  void burstLetter(TextItem& item, int j);
  void drawRibbon(const TextItem& item, const Vec4& offset) const;

  TextOverlayLinks links_;
  float vanishDelay_ = 4.0f;
  Vec4 letterSize_{30, 30, 30, 30};
  bool fixedDirectionOn_ = false;
  Vec4 fixedDirection_;
  PtrList items_;
  std::vector<std::unique_ptr<TextItem>> created_;
  std::vector<std::unique_ptr<CameraPath>> keptPaths_;
};
