// Per-stage figures of drawn frames: the wall time of each frame stage up to
// glFinish, and where the driver has GL_ARB_pipeline_statistics_query the
// primitives submitted, the primitives leaving the clipper and the fragment
// shader invocations of the stage. Set as the frame's PassProbe while the
// frames to measure are drawn; the floor frames measure themselves with it too.
#pragma once

#include <cstdint>

#include "render/pass_probe.h"

struct StageFigures {
  double ms = 0;          // wall time per frame
  double primitives = 0;  // submitted, per frame
  double rasterised = 0;  // leaving the clipper, per frame
  double fragments = 0;   // fragment shader invocations, per frame
  bool ran = false;
};

struct FrameFigures {
  StageFigures stage[kFrameStageCount];
  double totalMs() const;
};

class PassMeter : public PassProbe {
 public:
  // Looks the query entry points up in the current context.
  PassMeter();
  ~PassMeter() override;
  bool hasStatistics() const { return statistics_; }

  void begin(FrameStage stage) override;
  void end(FrameStage stage) override;

  // Starts a new average; `frames` counts the frames it will be divided by.
  void reset();
  void frameDone() { ++frames_; }
  FrameFigures figures() const;

 private:
  static constexpr int kQueries = 3;
  bool statistics_ = false;
  uint32_t queries_[kQueries] = {};
  double started_ = 0;
  int frames_ = 0;
  StageFigures sums_[kFrameStageCount];
};

double monotonicMs();
