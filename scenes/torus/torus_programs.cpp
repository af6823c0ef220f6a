// Building the tori's programs and caching their uniform locations.
#include "scenes/torus/torus_programs.h"

namespace {

// Uniform locations belong to one linked program, so build calls this once per program with that
// program's own struct. Drawing with another program's set would write to unrelated uniforms.
void lookupMesh(ShaderProgram program, TorusMeshUniforms* u) {
  u->globalExtrude = uniformLocation(program, "globalExtrude");
  u->rad = uniformLocation(program, "rad");
  u->radOrg = uniformLocation(program, "radOrg");
  u->texTetris = uniformLocation(program, "texTetris");
}

}  // namespace

int32_t TorusPrograms::build() {
  color = buildLitProgram("ColoredTorus.vsf", "Colored.fsf", &shadow, &fog);
  depth = buildProgram("EarlyZTorus.vsf", "EarlyZ.fsf", nullptr, nullptr);
  // Returns before any lookup and before velocity is tried, so after a failure every location here
  // keeps its -1.
  if (color == InvalidProgram || depth == InvalidProgram) return 1;
  lookupMesh(color, &colorMesh);
  matModel = uniformLocation(color, "matModel");
  lookupMesh(depth, &depthMesh);

  velocity = buildProgram("ToVelocityTorus.vsf", "ToVelocity.fsf", nullptr, nullptr);
  // These locations may stay at -1, because renderVelocity tests velocity before it uses any of
  // them.
  if (velocity != InvalidProgram) {
    lookupMesh(velocity, &velocityMesh);
    model = uniformLocation(velocity, "model");
    modelOld = uniformLocation(velocity, "modelOld");
    modelviewOld = uniformLocation(velocity, "modelviewOld");
    globalExtrudeOld = uniformLocation(velocity, "globalExtrudeOld");
    radOld = uniformLocation(velocity, "radOld");
    dt = uniformLocation(velocity, "dt");
    halfRes = uniformLocation(velocity, "halfRes");
  }
  return 0;
}
