// Ten block-covered tori in a row on a common axis: they spin, swell and
// pump their blocks with the music, and fling off the flares of the boxes
// that hit them. The show script switches them on when the boxes hand over
// to the tori and off again when their own event bursts them into boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "base/event_rows.h"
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

// --- the tori's own events (torus_events.cpp) ---
// Through the tori's section: the step is smoothed for the sparks' speed, and
// while the scene is on the sparks of a swollen torus are flung off.
struct FlingSparks {};
enum class TorusValue : uint8_t { Radius, Angle, Extrusion };
struct SwitchValue {
  TorusValue value;  // its switcher moves to the next entry
  float seconds;     // of the fade; 0 = a cut
};
struct HandOverToBoxes {};  // the tori burst into boxes
using TorusAction = std::variant<FlingSparks, SwitchValue, HandOverToBoxes>;
using TorusRow = EventRow<TorusAction>;

// The table init lays on the timeline, in the order it is laid.
extern const TorusRow kTorusEvents[];
extern const size_t kTorusEventRows;

// What the tori play with, set by the show before init.
struct TorusLinks {
  Timeline* timeline = nullptr;          // where init lays the events
  const MusicLevels* levels = nullptr;   // what the values' channel followers read
  FlareScene* flares = nullptr;          // the sparks
  TorusHandOver* boxHandOver = nullptr;  // bursts into boxes at the end of the tori's part
};

// Draws in the depth, velocity, shadow and colour passes.
class TorusScene : public Scene {
 public:
  static constexpr int32_t kSparkCapacity = 4000;  // registered flares per torus
  // A torus flings its sparks while it is this much larger than at rest.
  static constexpr float kSparkThreshold = 0.2f;

  // The links, kept until the next call.
  void link(const TorusLinks& links) { links_ = links; }

  // The block mesh and the cells' phases, drawn from the process-wide Lcg.
  void prepare() override;
  // Lays the events, builds and uploads the mesh, the programs and the
  // height texture, wires the values and pre-rolls one second. 1 when the
  // colour or depth program cannot be built.
  int32_t init() override;
  // The same without any GL object, for advancing the tori off screen; the
  // scene then draws nothing.
  int32_t initWithoutDrawing();
  int32_t update(double t, double dt) override;
  int32_t render(RenderPass pass) override;

  // The ten wheels for the box drop and its physics.
  void queryTori(int32_t* count, const Vec4** positions, const float** radii,
                 const float** minorRadii);
  // Flare `particle` hit torus i; it is flung off when the torus next swells.
  // Registrations beyond kSparkCapacity for one torus are dropped.
  void addSpark(int32_t torus, int32_t particle);
  int32_t sparkCount(int32_t torus) const { return sparkCounts[torus]; }
  const TorusBlockMesh& blockMesh() const { return mesh; }
  // The wheels as the last update left them (the title letters ride on them).
  const TorusState& state() const { return state_; }

  // The rows of kTorusEvents; 1 finishes a continuous row.
  int handle(const FlingSparks&, double t, double step);
  int handle(const SwitchValue& change, double t, double step);
  int handle(const HandOverToBoxes&, double t, double step);

  // For the tests: whether the radius pulse has had its one kick, the block
  // heights (0..255 at the even texels of a 2 rings x 2 segments image) and
  // the step the sparks are flung with.
  bool pulseKicked() const { return pulseKicked_; }
  const float* heightImage() const { return heightImage_.get(); }
  double smoothedStep() const { return smoothedStep_; }

 private:
  int32_t setUp(bool drawing);
  void layEvents();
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

  TorusLinks links_;
  TorusBlockShape shape;
  std::unique_ptr<TorusValues> values;
  double smoothedStep_ = 0;  // frame step smoothed for the spark speed
  bool pulseKicked_ = false;
  float frameStep = 0;
  std::unique_ptr<float[]> heightImage_;
  std::unique_ptr<float[]> cellPhase;  // per grid cell, in [0, 10]
  uint32_t heightVersion = 0;          // counts the updates of heightImage_
  TorusState state_;
  TorusBlockMesh mesh;
  MeshStreams streams;
  TorusPrograms programs;
  uint32_t heightTexture = 0;
  uint32_t uploadedHeightVersion = 0;
  bool drawing = false;
  bool prepared_ = false;  // prepare() ran for the next set-up
  int32_t sparkCounts[kTorusCount] = {};
  std::unique_ptr<int32_t[]> sparkLists;  // kSparkCapacity per torus
};
