// Compiler logs placed in the files a program was joined from: the formats
// of the common drivers, and lines past the first file's end counted in the
// second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/shader_reload.h"

namespace {

// Three lines of the program's own source, then the shared library.
const char kOwn[] = "void main() {\n  gl_FragColor = Lit();\n}\n";

TEST(ShaderLog, MessagesArePlacedInTheFileAndLineTheyPointAt) {
  struct Case {
    const char* log;
    const char* placed;
  };
  const Case cases[] = {
      {"0:2(18): error: `Lit' undeclared", "Floor.fsf:2: error: `Lit' undeclared"},    // Mesa
      {"0(3) : error C0000: syntax error", "Floor.fsf:3: error C0000: syntax error"},  // NVIDIA
      {"ERROR: 0:1: 'x' : undeclared identifier", "Floor.fsf:1: 'x' : undeclared identifier"},
      {"0:5(1): error: missing ;", "Common.fsf:2: error: missing ;"},  // in the joined library
      {"error: linking failed", "Floor.fsf: error: linking failed"},   // no place given
  };
  for (const Case& c : cases) {
    const std::vector<std::string> placed = placeShaderLog(c.log, "Floor.fsf", kOwn, "Common.fsf");
    ASSERT_EQ(placed.size(), 1u) << c.log;
    EXPECT_EQ(placed[0], c.placed);
  }
}

TEST(ShaderLog, EveryLineOfTheLogIsPlacedAndBlankOnesDropped) {
  const std::vector<std::string> placed =
      placeShaderLog("0:1(1): error: a\r\n\n0:9(2): error: b\n", "Plain.vsf", kOwn, nullptr);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0], "Plain.vsf:1: error: a");
  EXPECT_EQ(placed[1], "Plain.vsf:9: error: b")
      << "without a second file all lines are the first's";
}

}  // namespace
