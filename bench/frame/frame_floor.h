// The floor of a show frame: the same targets (2048² shadow map, float
// velocity target, 4× multisampled main target resolved and mipmapped, the
// window), the same stages in the same order and, per stage, the same
// number of primitives submitted, of primitives rasterised and of fragment
// shader invocations as measured on the show, but drawn as flat grids with
// trivial shaders: a constant colour for the depth-like stages, one texel
// per fragment for the colour, overlay and composition stages. What the
// show costs above it is what its shaders and its way of drawing add.
//
// Main thread, after the show's start-up (shaders are compiled here, the
// targets are the floor's own).
#pragma once

#include <cstdint>
#include <vector>

#include "bench/frame/pass_meter.h"

struct RenderTarget;

class FrameFloor {
 public:
  FrameFloor();
  ~FrameFloor();
  bool ready() const { return ready_; }

  // Lays out each stage's grid from the show's figures of one moment.
  void prepare(const FrameFigures& show);
  // The driver counts fragment invocations in blocks, more of them along
  // triangle edges: scales each stage's layers by the show's count over the
  // floor's measured one and lays the grids out again.
  void calibrate(const FrameFigures& show, const FrameFigures& floor);
  // One floor frame, every stage between meter.begin and meter.end.
  void drawFrame(PassMeter& meter);

 private:
  struct StageGeometry {
    uint32_t buffer = 0;  // xy per vertex, NDC
    int32_t vertices = 0;
  };
  void draw(FrameStage stage, uint32_t program);

  bool ready_ = false;
  RenderTarget* shadow_ = nullptr;
  RenderTarget* velocity_ = nullptr;
  RenderTarget* main_ = nullptr;
  RenderTarget* window_ = nullptr;
  uint32_t constant_ = 0;  // programs
  uint32_t texel_ = 0;
  int32_t texelScale_ = -1;
  StageGeometry geometry_[kFrameStageCount];
  double layerScale_[kFrameStageCount];
};

// Triangles in NDC (x, y pairs) for `primitives` submitted of which
// `rasterised` cover the target `layers` times over in even grids (the last
// layer partly); the rest are degenerate. Exposed for the floor's own check.
std::vector<float> floorTriangles(double primitives, double rasterised, double layers);
