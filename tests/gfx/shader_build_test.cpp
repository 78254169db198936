#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/graphics_fault.h"
#include "gfx/shader_program.h"
#include "gfx/shader_sources.h"
#include "tests/support/gl_test_support.h"

namespace {
std::vector<std::string> boxes;
void recordBox(const char* text, const char* caption) { boxes.push_back(std::string(caption) + "|" + text); }
}  // namespace

// A shader with a syntax error still gives a program handle, and the build is reported as a
// fault naming the program and the failing stage instead of carrying on to a crash.
TEST_F(GlTest, ShaderWithSyntaxErrorIsReportedAsAClearError) {
  struct Case {
    const char* vertex;
    const char* fragment;
    const char* stage;
  };
  const char* brokenFragment = "void main() { gl_FragColor = vec4(1.0) + ; }";
  const char* brokenVertex = "void main() { gl_Position = ftransform() }";
  const char* goodVertex = shaderText(passThroughVertexShader);
  const char* goodFragment = shaderText(fxaaFragmentShader);
  const Case cases[] = {{goodVertex, brokenFragment, "its fragment shader does not compile"},
                        {brokenVertex, goodFragment, "its vertex shader does not compile"}};
  for (const Case& c : cases) {
    boxes.clear();
    graphicsFaultBox = recordBox;
    GLuint program = 0;
    EXPECT_FALSE(buildNamedShaderProgram("broken", c.vertex, c.fragment, &program));
    EXPECT_NE(program, 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Error|The shader program \"broken\" does not build"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(c.stage), std::string::npos) << boxes[0];
  }

  ShaderBuildStatus status = {};
  GLuint program = buildShaderProgram(goodVertex, brokenFragment, &status);
  EXPECT_NE(program, 0u);
  EXPECT_TRUE(status.vertexCompiled);
  EXPECT_FALSE(status.fragmentCompiled);
  EXPECT_FALSE(status.linked);

  boxes.clear();
  EXPECT_TRUE(buildNamedShaderProgram("fine", goodVertex, goodFragment, &program));
  EXPECT_TRUE(boxes.empty());
}
