// Floor frames: flat grids with trivial shaders through the show's stages.
#include "bench/frame/frame_floor.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "content/frame_state.h"
#include "render/gl_entry_points.h"
#include "render/render_target.h"
#include "render/shader_program.h"

namespace {

// Converts per-stage primitive and fragment figures into triangle grids, uploads them and draws
// them through a fixed sequence of stages. prepare fills one vertex buffer per stage from
// floorTriangles, drawFrame draws those buffers between the meter's begin and end, and calibrate
// corrects the layer scales from what the meter counted and prepares again. Until prepare has run
// the buffers hold nothing, and the grid stages draw no triangles. The GL context must be current
// throughout, the destructor included.
const char kFlatVertex[] = "void main() { gl_Position = gl_Vertex; }\n";
const char kConstantFragment[] = "void main() { gl_FragColor = vec4(0.5, 0.5, 1.0, 0.5); }\n";
const char kTexelFragment[] =
    "uniform sampler2D tex;\n"
    "uniform vec2 scale;\n"
    "void main() { gl_FragColor = texture2D(tex, gl_FragCoord.xy * scale); }\n";

constexpr int kShadowSize = 2048;

// Both triangles run counterclockwise, front-facing by GL's default, so the culling enabled in
// drawFrame keeps them.
void pushCell(std::vector<float>* v, float x0, float y0, float x1, float y1) {
  const float quad[] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
  v->insert(v->end(), quad, quad + 12);
}

// The pixels one full layer covers, which turn a fragment count into layers: 8388608 shadow
// fragments over 2048 x 2048 = 4194304 pixels make 2 layers.
double targetPixels(FrameStage s) {
  if (s == FrameStage::Shadow) return static_cast<double>(kShadowSize) * kShadowSize;
  return static_cast<double>(displayConfig.targetWidth) * displayConfig.targetHeight;
}

}  // namespace

// Example: 1000 primitives, 400 rasterised and 2.5 layers give sqrt(400 / 5), rounded to g = 9.
// Two layers of 81 cells and a last one of 5 rows (45 cells) make 414 visible triangles, and 586
// degenerate ones bring the total to 1000. Rounding g makes the visible count approximate.
std::vector<float> floorTriangles(double primitives, double rasterised, double layers) {
  std::vector<float> v;
  const auto total = static_cast<int64_t>(std::llround(primitives));
  if (total <= 0) return v;
  // Clipping can split a triangle, so the rasterised count may exceed the submitted one; the grid
  // is sized by the smaller.
  const double visible = std::min(rasterised, primitives);
  if (visible >= 1 && layers > 0) {
    // g x g cells of two triangles per full layer, the last layer g x rows.
    const int g = std::max(1, static_cast<int>(std::lround(std::sqrt(visible / (2 * layers)))));
    const int full = static_cast<int>(layers);
    const int rows = static_cast<int>(std::lround((layers - full) * g));
    const float step = 2.0f / static_cast<float>(g);
    // The pass with layer == full draws the partial layer, from the bottom row up; for a whole
    // number of layers its row count is 0.
    for (int layer = 0; layer <= full; ++layer) {
      const int n = layer < full ? g : rows;
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < g; ++c)
          pushCell(&v, -1 + c * step, -1 + r * step, -1 + (c + 1) * step, -1 + (r + 1) * step);
    }
  }
  // Six floats make one triangle. Rounding can take the grid past the total, which leaves this
  // negative and adds no padding.
  const int64_t left = total - static_cast<int64_t>(v.size() / 6);
  for (int64_t i = 0; i < left; ++i) v.insert(v.end(), 6, 0.0f);  // degenerate
  return v;
}

FrameFloor::FrameFloor() {
  std::fill(layerScale_, layerScale_ + kFrameStageCount, 1.0);
  const auto w = static_cast<uint16_t>(displayConfig.targetWidth);
  const auto h = static_cast<uint16_t>(displayConfig.targetHeight);
  shadow_ = createShadowTarget(kShadowSize, kShadowSize);
  velocity_ = createFloatTarget(w, h, false, false);
  main_ = createMultisampleTarget(w, h);
  window_ = createColorTarget(static_cast<uint16_t>(displayConfig.windowWidth),
                              static_cast<uint16_t>(displayConfig.windowHeight));
  const uint32_t vs = compileShader(kFlatVertex, GL_VERTEX_SHADER);
  constant_ = linkProgram(vs, compileShader(kConstantFragment, GL_FRAGMENT_SHADER));
  texel_ = linkProgram(vs, compileShader(kTexelFragment, GL_FRAGMENT_SHADER));
  texelScale_ = gl.GetUniformLocation(texel_, "scale");
  for (StageGeometry& g : geometry_) gl.GenBuffers(1, &g.buffer);
  // Creation does not stop at a failure; a null target or a zero program shows up only here, so
  // callers check ready() before drawing.
  ready_ = shadow_ && velocity_ && main_ && window_ && constant_ && texel_;
  unbindTarget(window_);
}

FrameFloor::~FrameFloor() {
  // The targets are owned here, and some may be null after a failed construction. destroyTarget
  // gets each one before its record is deleted.
  for (RenderTarget* t : {shadow_, velocity_, main_, window_}) {
    if (!t) continue;
    destroyTarget(t);
    delete t;
  }
  for (StageGeometry& g : geometry_) gl.DeleteBuffers(1, &g.buffer);
}

void FrameFloor::prepare(const FrameFigures& show) {
  for (int i = 0; i < kFrameStageCount; ++i) {
    const auto s = static_cast<FrameStage>(i);
    const StageFigures& f = show.stage[i];
    std::vector<float> v;
    // Compose keeps an empty buffer because drawFrame draws its quad directly. Without statistics
    // the primitive counts are 0, so the other grids come out empty too.
    if (f.ran && s != FrameStage::Compose)
      v = floorTriangles(f.primitives, f.rasterised,
                         layerScale_[i] * f.fragments / targetPixels(s));
    StageGeometry& g = geometry_[i];
    g.vertices = static_cast<int32_t>(v.size() / 2);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                  GL_STATIC_DRAW);
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Corrections multiply up over repeated calls: a show count of 8 million against 10 million
// measured takes a scale of 1.0 to 0.8. The floor figures must come from frames drawn with the
// current grids. A stage that counted no fragments keeps its scale, which also avoids dividing by
// zero.
void FrameFloor::calibrate(const FrameFigures& show, const FrameFigures& floor) {
  for (int i = 0; i < kFrameStageCount; ++i)
    if (floor.stage[i].fragments > 0)
      layerScale_[i] *= show.stage[i].fragments / floor.stage[i].fragments;
  prepare(show);
}

void FrameFloor::draw(FrameStage stage, uint32_t program) {
  const StageGeometry& g = geometry_[static_cast<int>(stage)];
  if (g.vertices == 0) return;
  gl.UseProgram(program);
  gl.BindBuffer(GL_ARRAY_BUFFER, g.buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  // With a buffer bound the null pointer means offset 0 in it. These positions reach the shader as
  // gl_Vertex, with z = 0 and w = 1.
  glVertexPointer(2, GL_FLOAT, 0, nullptr);
  glDrawArrays(GL_TRIANGLES, 0, g.vertices);
  glDisableClientState(GL_VERTEX_ARRAY);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.UseProgram(0);
}

void FrameFloor::drawFrame(PassMeter& meter) {
  const float w = static_cast<float>(displayConfig.targetWidth);
  const float h = static_cast<float>(displayConfig.targetHeight);
  glEnable(GL_DEPTH_TEST);
  // All grid layers lie at the same depth, so equal depths must pass; with GL_LESS only the first
  // layer would be shaded.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // The clears belong to their stages, as in the show's frame.
  meter.begin(FrameStage::Shadow);
  bindTarget(shadow_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  clearTargetDepth(shadow_);
  draw(FrameStage::Shadow, constant_);
  meter.end(FrameStage::Shadow);

  meter.begin(FrameStage::EyeDistance);
  glViewport(0, 0, displayConfig.targetWidth, displayConfig.targetHeight);
  bindTarget(velocity_);
  glClearColor(0, 0, 1, 0);
  clearTargetColorDepth(velocity_);
  // Set after the clear, since the colour mask limits clears as well; from here only blue is
  // written.
  glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
  draw(FrameStage::EyeDistance, constant_);
  meter.end(FrameStage::EyeDistance);

  meter.begin(FrameStage::Velocity);
  // Only depth is cleared, so the blue written by the previous stage stays, and the mask below
  // protects it from this one.
  clearTargetDepth(velocity_);
  glColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_TRUE);
  draw(FrameStage::Velocity, constant_);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  meter.end(FrameStage::Velocity);

  meter.begin(FrameStage::MainDepth);
  bindTarget(main_);
  clearTargetColorDepth(main_);
  draw(FrameStage::MainDepth, constant_);
  meter.end(FrameStage::MainDepth);

  meter.begin(FrameStage::Color);
  gl.ActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, velocity_->colorTexture);
  gl.UseProgram(texel_);
  // Set while the program is current. The value stays with the program, so the overlay stage uses
  // it too although draw unbinds the program.
  gl.Uniform2f(texelScale_, 1.0f / w, 1.0f / h);
  draw(FrameStage::Color, texel_);
  meter.end(FrameStage::Color);

  meter.begin(FrameStage::Overlay);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Adds the square of the source colour to the target.
  glBlendFunc(GL_SRC_COLOR, GL_ONE);
  draw(FrameStage::Overlay, texel_);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  meter.end(FrameStage::Overlay);

  // Resolve, the mipmap chain the bloom reads, one texel per window pixel.
  meter.begin(FrameStage::Compose);
  resolveTarget(main_);
  bindTarget(window_);
  glViewport(0, 0, displayConfig.windowWidth, displayConfig.windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  generateTargetMipmaps(main_);
  gl.UseProgram(texel_);
  gl.Uniform2f(texelScale_, 1.0f / w, 1.0f / h);
  // Keeps the target's height in a centred band: 450 rows in a 600-row window give y = 0.75, rows
  // 75 to 525.
  const float y = h / static_cast<float>(displayConfig.windowHeight);
  glBegin(GL_QUADS);
  glVertex2f(-1, -y);
  glVertex2f(1, -y);
  glVertex2f(1, y);
  glVertex2f(-1, y);
  glEnd();
  gl.UseProgram(0);
  meter.end(FrameStage::Compose);
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  unbindTarget(window_);
}
