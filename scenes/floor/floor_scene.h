// The ground of the show: 64 x 64 tiles at height -20 with the procedural
// tile colour and normal maps, lit by the spot light with shadow, crease
// occlusion and fog, over a ripple field that the box-drop scene disturbs.
// A tile glows (and blooms) with the height of the ripple under it.
#pragma once

#include <cstdint>

#include "base/math.h"
#include "render/gpu_buffer.h"
#include "render/lighting.h"
#include "render/shader_program.h"
#include "scenes/floor/floor_tiles.h"
#include "scenes/floor/ripple_field.h"
#include "scenes/scene.h"

class FloorScene : public Scene {
 public:
  FloorScene();

  // Programs, uniforms and the static tile buffers. 1 when the colour
  // program cannot be built.
  int32_t init() override;
  // The ripple generations of the frame's length; the tiles' glow follows
  // them into the colour buffer.
  int32_t update(double t, double dt) override;
  // Depth and colour passes only: the floor casts no shadow and never moves.
  int32_t render(RenderPass pass) override;

  // A splash into the ripples at the point's x and z; ignored off the floor.
  void disturb(const Vec4& position, float strength);

  const RippleField& ripples() const { return ripples_; }
  const FloorTiles& tiles() const { return tiles_; }

 private:
  struct FloorUniforms {
    ShadowUniforms shadow;
    FogUniforms fog;
    int32_t texColor = -1;
    int32_t texNormal = -1;
  };

  void drawTiles() const;
  void renderDepth() const;
  void renderColor() const;

  FloorTiles tiles_;
  RippleField ripples_;
  GpuBuffer positionBuffer_;
  GpuBuffer normalBuffer_;
  GpuBuffer texcoordBuffer_;
  GpuBuffer colourBuffer_;
  GpuBuffer indexBuffer_;
  ShaderProgram program_ = InvalidProgram;
  FloorUniforms uniforms_;
};
