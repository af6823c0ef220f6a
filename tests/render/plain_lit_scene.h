// A test scene drawn plainly with the shared programs: the depth pass
// through the depth-only program, the colour pass through the shared lit
// program with one material. The test's scene draws its own geometry and,
// where it casts shadows, its own shadow pass.
#pragma once

#include "render/pass_programs.h"
#include "render/spot_light.h"
#include "scenes/scene.h"

class PlainLitScene : public Scene {
 public:
  explicit PlainLitScene(const Material& material) : material_(material) {}

  int32_t init() override { return buildColoredProgram() | buildEarlyZProgram(); }
  int32_t update(double, double) override { return 0; }
  int32_t render(RenderPass pass) override {
    switch (pass) {
      case PassShadow:
        drawShadowPass();
        break;
      case PassDepth:
        useEarlyZProgram();
        drawGeometry(false);
        useNoProgram();
        break;
      case PassColor:
        useColoredProgram();
        setMaterial(material_);
        drawGeometry(true);
        resetShadowUnit();
        break;
      default:
        break;
    }
    return 0;
  }

 protected:
  // The geometry in the depth pass (`lit` false) and the colour pass.
  virtual void drawGeometry(bool lit) const = 0;
  // Nothing unless the scene casts shadows.
  virtual void drawShadowPass() const {}

 private:
  Material material_;
};
