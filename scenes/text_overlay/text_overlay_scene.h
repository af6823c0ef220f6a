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

class TextOverlayScene : public Scene {
 public:
  // Dark specks a bursting letter breaks into.
  static constexpr int kBurstSpecks = 50;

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

  // Used instead of the camera's up axis for lines that start later, once on.
  bool fixedDirectionOn = false;
  Vec4 fixedDirection;
  PtrList items;  // of TextItem, in the order added

  // Set by the show before the lines are laid down.
  LogoScene* logo = nullptr;
  FlareScene* flares = nullptr;  // the darkening instance
  // Glyph widths the lines are measured with (the bold solid face's).
  const GlyphOutlineMetrics* metrics = nullptr;

  // The show script changes both while the show runs; a letter takes the
  // size current when it appears.
  float vanishDelay = 4.0f;  // seconds a letter stays before it bursts
  Vec4 letterSize{30, 30, 30, 30};

 private:
  Vec4 upDirection() const;
  void updateItem(TextItem& item, double t);
  void showLetter(TextItem& item, int j, double t);
  void burstLetter(TextItem& item, int j);
  void drawRibbon(const TextItem& item, const Vec4& offset) const;

  std::vector<std::unique_ptr<TextItem>> created_;
  std::vector<std::unique_ptr<CameraPath>> loadedPaths_;
};
