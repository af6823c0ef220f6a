// Every program of the show builds from the shader archive and compiles and
// links without error; the shared pass programs cache their locations once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "render/lighting.h"
#include "render/pass_programs.h"
#include "render/shader_program.h"
#include "tests/render/gl_context.h"

namespace {

using GetAttachedShadersFn = void(APIENTRYP)(GLuint, GLsizei, GLsizei*, GLuint*);
using GetUniformfvFn = void(APIENTRYP)(GLuint, GLint, GLfloat*);

// Link status plus the compile status of both attached shaders.
void expectBuiltCleanly(ShaderProgram program, const char* what) {
  // An ASSERT here returns from this helper only, so the calling test carries on. It keeps the
  // queries below from being made on an invalid program.
  ASSERT_NE(program, InvalidProgram) << what;
  GLint linked = GL_FALSE;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE) << what;
  // The entry point is looked up by name at run time and cast to the signature declared above. A
  // null result ends the check before it could be called.
  auto attached = reinterpret_cast<GetAttachedShadersFn>(testGlProc("glGetAttachedShaders"));
  ASSERT_NE(attached, nullptr);
  GLsizei count = 0;
  GLuint shaders[2] = {};
  // The shaders must still be attached after linking, since detached ones would not be listed. The
  // call writes at most two names, so the count below shows too few shaders but not more than two.
  attached(program, 2, &count, shaders);
  ASSERT_EQ(count, 2) << what;
  for (GLuint shader : shaders) {
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE) << what;
  }
  // glGetError hands out a recorded error and clears it, so an error left by an earlier GL call
  // would also show up here.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
}

// Reads a uniform back from the program. GL writes as many floats as the uniform's type has,
// whatever `count` says, so the buffer holds 16, enough for a 4x4 matrix, and is cut to `count`
// afterwards. At an array's location only that one element is read.
std::vector<float> uniformValues(ShaderProgram program, int32_t location, int count) {
  auto get = reinterpret_cast<GetUniformfvFn>(testGlProc("glGetUniformfv"));
  std::vector<float> values(16, 0.0f);
  get(program, location, values.data());
  values.resize(count);
  return values;
}

// One row of the list, in the order of buildProgram's arguments. The extra sources may be null
// where a stage has only its own file.
struct ProgramSources {
  const char* vertex;
  const char* fragment;
  const char* extraVertex;
  const char* extraFragment;
};

// Googletest finds this overload by the argument's type and prints the two names in its messages
// instead of the struct's raw bytes.
void PrintTo(const ProgramSources& p, std::ostream* os) {
  *os << p.vertex << " + " << p.fragment;
}

class ProgramListTest : public GlTest, public ::testing::WithParamInterface<ProgramSources> {};

// Runs once for each row of the list below. The joined name marks every failure, so a broken row
// can be told from the others.
TEST_P(ProgramListTest, BuildsCompilesAndLinks) {
  const ProgramSources& p = GetParam();
  const std::string what = std::string(p.vertex) + " + " + p.fragment;
  expectBuiltCleanly(buildProgram(p.vertex, p.fragment, p.extraVertex, p.extraFragment),
                     what.c_str());
}

// The shared pass programs, the composition and the programs the scenes own.
INSTANTIATE_TEST_SUITE_P(
    ShowPrograms, ProgramListTest,
    ::testing::Values(ProgramSources{"Colored.vsf", "Colored.fsf", "Common.vsf", "Common.fsf"},
                      ProgramSources{"EarlyZ.vsf", "EarlyZ.fsf", nullptr, nullptr},
                      ProgramSources{"EarlyZScaled.vsf", "EarlyZ.fsf", nullptr, nullptr},
                      ProgramSources{"FontOutline.vsf", "FontOutline.fsf", "Common.vsf", nullptr},
                      ProgramSources{"DoNothing.vsf", "DoNothing.fsf", nullptr, nullptr},
                      ProgramSources{"ToVelocity.vsf", "ToVelocity.fsf", nullptr, nullptr},
                      ProgramSources{"DoNothing.vsf", "MotionblurAndBloom.fsf", nullptr, nullptr},
                      ProgramSources{"LogoFont.vsf", "FontGlowing.fsf", "Common.vsf", "Common.fsf"},
                      ProgramSources{"LogoFont.vsf", "LogoFont.fsf", "Common.vsf", "Common.fsf"},
                      ProgramSources{"Floor.vsf", "Floor.fsf", "Common.vsf", "Common.fsf"},
                      ProgramSources{"ColoredTorus.vsf", "Colored.fsf", "Common.vsf", "Common.fsf"},
                      ProgramSources{"EarlyZTorus.vsf", "EarlyZ.fsf", nullptr, nullptr},
                      ProgramSources{"ToVelocityTorus.vsf", "ToVelocity.fsf", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ProgramSources>& info) {
      // Googletest accepts only letters, digits and underscores in these names and needs each to
      // be unique, so EarlyZ.vsf with EarlyZ.fsf becomes EarlyZ_vsf_EarlyZ_fsf. Both file names
      // are needed, as LogoFont.vsf stands in two rows. Two rows differing only in their extras
      // would clash.
      std::string name = std::string(info.param.vertex) + "_" + info.param.fragment;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

using ProgramBuildTest = GlTest;

TEST_F(ProgramBuildTest, MissingOwnSourceIsInvalidAndMissingExtraIsIgnored) {
  // In each of these two calls the other file is one that builds in the list above, so the missing
  // file alone accounts for the invalid result.
  EXPECT_EQ(buildProgram("Missing.vsf", "Colored.fsf", nullptr, nullptr), InvalidProgram);
  EXPECT_EQ(buildProgram("EarlyZ.vsf", "Missing.fsf", nullptr, nullptr), InvalidProgram);
  // FontOutline's fragment stage stands alone: a missing extra is not given.
  expectBuiltCleanly(
      buildProgram("FontOutline.vsf", "FontOutline.fsf", "Common.vsf", "Missing.fsf"),
      "FontOutline with a missing extra fragment source");
}

TEST_F(ProgramBuildTest, SharedBuildsHappenOnceAndCacheTheirLocations) {
  // Pairs a build function with the address of the slot it fills. A pointer is needed because the
  // slot is read again after each build.
  struct Shared {
    int32_t (*build)();
    ShaderProgram* slot;
  };
  const Shared shared[] = {
      {buildColoredProgram, &passPrograms.coloredProgram},
      {buildEarlyZProgram, &passPrograms.earlyZProgram},
      {buildEarlyZScaledProgram, &passPrograms.earlyZScaledProgram},
      {buildFontOutlineProgram, &passPrograms.fontOutlineProgram},
      {buildDoNothingProgram, &passPrograms.doNothingProgram},
      {buildToVelocityProgram, &passPrograms.toVelocityProgram},
  };
  for (const Shared& s : shared) {
    ASSERT_EQ(s.build(), 0);
    expectBuiltCleanly(*s.slot, "shared pass program");
    // Copied before the second call, as the slot itself would show only the newest name. The
    // comparison holds whether or not another test has already built the program.
    const ShaderProgram first = *s.slot;
    EXPECT_EQ(s.build(), 0);
    EXPECT_EQ(*s.slot, first) << "a second build call must not build again";
  }

  // GL gives -1 for a uniform that is not active in the linked program. These checks therefore
  // also fail when a shader declares a uniform but no longer uses it. They must follow the loop,
  // which makes sure the programs are built.
  const ShadowUniforms& shadow = passPrograms.coloredShadowUniforms;
  for (int32_t location :
       {shadow.texDepth, shadow.texSM, shadow.tanfov, shadow.aspect, shadow.samples, shadow.sizeSM})
    EXPECT_NE(location, -1);
  for (const FogUniforms* fog :
       {&passPrograms.coloredFogUniforms, &passPrograms.fontOutlineFogUniforms})
    for (int32_t location :
         {fog->posCam, fog->rDensityAtViewer, fog->rFalloff, fog->rDensity, fog->vFogColor})
      EXPECT_NE(location, -1);
  const FontOutlineUniforms& outline = passPrograms.fontOutlineUniforms;
  for (int32_t location :
       {outline.texNoise, outline.scale, outline.matModel, outline.thresh, outline.color})
    EXPECT_NE(location, -1);
  EXPECT_NE(passPrograms.earlyZScaledScaleLocation, -1);
  for (int32_t location :
       {passPrograms.toVelocityUniforms.dt, passPrograms.toVelocityUniforms.matModelviewOld,
        passPrograms.toVelocityUniforms.halfRes})
    EXPECT_NE(location, -1);
}

TEST_F(ProgramBuildTest, VelocityProgramNeverDividesByAZeroStep) {
  ASSERT_EQ(buildToVelocityProgram(), 0);
  setVelocityResolution(800.0f, 450.0f);
  Mat4 previous;
  previous.setTranslation(1.0f, 2.0f, 3.0f);
  // Steps below 0.001 are uploaded as 1, negative ones included; from 0.001 on the step goes
  // through as it is. The pair 0.0009 and 0.001 pins the limit from both sides.
  const struct {
    double dt;
    float uploaded;
  } cases[] = {{0.0, 1.0f}, {0.0009, 1.0f}, {-0.5, 1.0f}, {0.001, 0.001f}, {0.016, 0.016f}};
  for (const auto& c : cases) {
    useToVelocityProgram(c.dt, previous);
    EXPECT_FLOAT_EQ(
        uniformValues(passPrograms.toVelocityProgram, passPrograms.toVelocityUniforms.dt, 1)[0],
        c.uploaded)
        << "dt " << c.dt;
  }
  // The resolution of 800 by 450 set above arrives halved, as 400 by 225.
  EXPECT_EQ(
      uniformValues(passPrograms.toVelocityProgram, passPrograms.toVelocityUniforms.halfRes, 2),
      (std::vector<float>{400.0f, 225.0f}));
  // Compared exactly and in storage order, so an upload that swapped rows and columns would move
  // the translation and fail.
  EXPECT_EQ(uniformValues(passPrograms.toVelocityProgram,
                          passPrograms.toVelocityUniforms.matModelviewOld, 16),
            std::vector<float>(previous.m, previous.m + 16));
}

TEST_F(ProgramBuildTest, FogDensityAtViewerFollowsTheCameraHeight) {
  ASSERT_TRUE(openTestShowTargets());
  ASSERT_EQ(buildColoredProgram(), 0);
  // The density falls off as exp(-0.001218 * height): 1 at height 0, about 0.296 at 1000, and
  // about 1.276 at -200, below the zero level.
  const struct {
    float height;
    float density;
  } cases[] = {{0.0f, 1.0f}, {1000.0f, std::exp(-1.218f)}, {-200.0f, std::exp(0.2436f)}};
  for (const auto& c : cases) {
    // The camera is shared state and is moved before each use of the program, so the uniforms must
    // be uploaded on every use and not just on the first.
    camera.world.setTranslation(5.0f, c.height, -7.0f);
    useColoredProgram();
    EXPECT_NEAR(uniformValues(passPrograms.coloredProgram,
                              passPrograms.coloredFogUniforms.rDensityAtViewer, 1)[0],
                c.density, 1e-6f)
        << "height " << c.height;
    EXPECT_EQ(uniformValues(passPrograms.coloredProgram, passPrograms.coloredFogUniforms.posCam, 3),
              (std::vector<float>{5.0f, c.height, -7.0f}));
  }
  EXPECT_EQ(
      uniformValues(passPrograms.coloredProgram, passPrograms.coloredFogUniforms.vFogColor, 4),
      (std::vector<float>{0.15f, 0.3f, 0.4f, 0.0f}));
  // The location is that of the array's start, so only the first sample's two floats are compared.
  EXPECT_EQ(
      uniformValues(passPrograms.coloredProgram, passPrograms.coloredShadowUniforms.samples, 2),
      (std::vector<float>{occlusionSamples[0].u, occlusionSamples[0].v}));
}

}  // namespace
