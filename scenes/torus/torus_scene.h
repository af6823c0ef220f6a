// Ten block-covered tori in a row on a common axis: they spin, swell and
// pump their blocks with the music, and fling off the flares of the boxes
// that hit them. The show script switches them on when the boxes hand over
// to the tori and off again when their own event bursts them into boxes.
#pragma once

#include <cstdint>
#include <memory>

#include "base/timeline.h"
#include "content/torus_block_mesh.h"
#include "render/mesh_streams.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/scene.h"
#include "scenes/torus/torus_programs.h"
#include "scenes/torus/torus_state.h"
#include "scenes/torus/torus_values.h"

// What the tori hand their section back to: the box drop bursts the tori
// into boxes again.
class TorusHandOver {
 public:
  virtual void burstFromTorus(double t) = 0;

 protected:
  ~TorusHandOver() = default;
};

class TorusScene : public Scene {
 public:
  static constexpr int32_t kSparkCapacity = 4000;  // registered flares per torus
  // A torus flings its sparks while it is this much larger than at rest.
  static constexpr float kSparkThreshold = 0.2f;

  // Registers the events, builds and uploads the mesh, the programs and the
  // height texture, wires the values and pre-rolls one second. 1 when the
  // colour or depth program cannot be built.
  int32_t init() override;
  // The same without any GL object, for advancing the tori off screen; the
  // scene then draws nothing.
  int32_t initWithoutDrawing();
  int32_t update(double t, double dt) override;
  int32_t render(RenderPass pass) override;

  // The ten wheels for the box drop and its physics.
  void queryTori(int32_t* count, Vec4** positions, float** radii, float** minorRadii);
  // Flare `particle` hit torus i; it is flung off when the torus next swells.
  // Registrations beyond kSparkCapacity for one torus are dropped.
  void addSpark(int32_t torus, int32_t particle);
  int32_t sparkCount(int32_t torus) const { return sparkCounts[torus]; }
  const TorusBlockMesh& blockMesh() const { return mesh; }
  // The wheels as the last update left them (the title letters ride on them).
  const TorusState& state() const { return state_; }

  // Bursts into boxes at the end of the tori's part (the script switches
  // the scenes).
  TorusHandOver* boxHandOver = nullptr;
  FlareScene* flares = nullptr;         // set after all inits
  Timeline* timeline = nullptr;         // where init registers the events
  const MusicLevels* levels = nullptr;  // what the values' channel followers read

  TorusBlockShape shape;
  std::unique_ptr<TorusValues> values;
  double smoothedStep = 0;  // frame step smoothed for the spark speed
  bool pulseKicked = false;
  float frameStep = 0;
  // Heights 0..255 at the even texels of a (2 rings) x (2 segments) image.
  std::unique_ptr<float[]> heightImage;
  std::unique_ptr<float[]> cellPhase;  // per grid cell, in [0, 10]
  uint32_t heightVersion = 0;          // counts the updates of heightImage

  // The timeline handlers.
  static int sparkEvent(double t, double dt, uintptr_t scene, uintptr_t, uintptr_t, uintptr_t);
  static int handOverEvent(double t, double dt, uintptr_t scene, uintptr_t, uintptr_t, uintptr_t);
  static int switchEvent(double t, double dt, uintptr_t scene, uintptr_t switcher,
                         uintptr_t duration, uintptr_t);

 private:
  int32_t setUp(bool drawing);
  void registerEvents();
  void fillCellPhases();
  void updateHeights(double t);
  void updateWheels(double t, double dt);
  void flingSparks(double dt);

  void drawTori(const TorusMeshUniforms& u, bool colour) const;
  void renderDepth(bool shadow);
  void renderVelocity();
  void renderColor();
  void bindHeights(uint32_t unit);
  void endHeights(uint32_t unit) const;

  TorusState state_;
  TorusBlockMesh mesh;
  MeshStreams streams;
  TorusPrograms programs;
  uint32_t heightTexture = 0;
  uint32_t uploadedHeightVersion = 0;
  bool drawing = false;
  int32_t sparkCounts[kTorusCount] = {};
  std::unique_ptr<int32_t[]> sparkLists;  // kSparkCapacity per torus
};
