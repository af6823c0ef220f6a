// The animated values of the tori: the ring radius, the spin angle and the
// block extrusion, each a switcher over small value graphs driven by sines,
// the frame step and the levels of music channels 5 and 6. The timeline
// switches between the entries; the scene evaluates the radius and angle
// once per wheel and the extrusion once per update.
#pragma once

#include "content/value_tracks.h"
#include "scenes/music_cues.h"

struct TorusValues {
  TorusValues();
  TorusValues(const TorusValues&) = delete;
  TorusValues& operator=(const TorusValues&) = delete;

  // Back to the first entry of each switcher.
  void reset();
  // The levels the channel followers read.
  void listenTo(const MusicLevels* levels) { level5.levels = level6.levels = e1.levels = levels; }

  // Radius: a pulse on loud channel 5 (and kicked once by the scene), two
  // sine swells, a rest and a fast shiver. Entries R0, R1, R2, R0, R3, R4.
  LevelFollower level5 = cues::levelFollower(cues::kRadiusFollower);
  Pulse radiusPulse;
  ThresholdTrigger r0{cues::kTorusPulseLevel, &level5, &radiusPulse};
  Sine r1Fast{static_cast<double>(0.8f), 1.65}, r1Slow{static_cast<double>(1.2f), 0.55};
  Product r1Product{&r1Fast, &r1Slow};
  ScaleOffset r1{50, 80, &r1Product};
  Sine r2Fast{static_cast<double>(0.7f), 5.0}, r2Slow{1.0, 1.1};
  Product r2Product{&r2Fast, &r2Slow};
  ScaleOffset r2{50, 80, &r2Product};
  Constant r3{80};
  Sine r4Shiver{1.5, 10.0}, r4Swell{static_cast<double>(0.33f), 2.2};
  Product r4Square{&r4Shiver, &r4Shiver};
  Product r4Product{&r4Square, &r4Swell};
  ScaleOffset r4{60, 80, &r4Product};
  ValueSwitcher radius;

  // Angle: a slow sway, then spinning pushed by channel 6's beats, then a
  // steady backwards turn. Entries A0, A1, A2.
  Sine a0Fast{1.0, 0.7333333333333333}, a0Slow{static_cast<double>(0.33f), 0.3473684210526316};
  Product a0Product{&a0Fast, &a0Slow};
  ScaleOffset a0{90, 0, &a0Product};
  LevelFollower level6 = cues::levelFollower(cues::kCongaFollower);
  Pulse beatPulse;
  ThresholdTrigger a1Beat{cues::kTorusPulseLevel, &level6, &beatPulse};
  FrameStep frameStep;
  Product a1Step{&frameStep, &a1Beat};
  Constant a1Speed{125};
  Product a1Rate{&a1Step, &a1Speed};
  Integrator a1{&a1Rate};
  ScaleOffset a2Rate{-0.8f, 0, &frameStep};
  Integrator a2{&a2Rate};
  ValueSwitcher angle;

  // Extrusion: still blocks, or blocks following channel 6. Entries E0, E1,
  // E0, E1, E0.
  Constant e0{1.0f};
  LevelFollower e1 = cues::levelFollower(cues::kCongaFollower);
  ValueSwitcher extrusion;
};
