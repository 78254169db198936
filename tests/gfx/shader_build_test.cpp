#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/graphics_fault.h"
#include "gfx/shader_program.h"
#include "gfx/shader_sources.h"
#include "tests/support/gl_test_support.h"
#include "tests/support/output_capture.h"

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

// Whatever the driver says of a build reaches the channels whole and in a fixed order: the
// fragment, vertex and program logs on the debug channel, the fragment source, a line break and
// the program log on standard output, with nothing after it. Each case makes every log it
// expects non-empty and tells them apart by the names the driver quotes.
TEST_F(GlTest, BuildLogsReachTheDebugChannelAndStandardOutputWholeAndInOrder) {
  struct Case {
    const char* title;
    const char* vertex;
    const char* fragment;
    bool shadersFail;  // both stages fail to compile; otherwise both compile and the link fails
  };
  const Case cases[] = {
      {"two broken stages", "void main() { gl_Position = vertexStageUnknown; }",
       "void main() { gl_FragColor = fragmentStageUnknown; }", true},
      {"a link failure", "varying float handedOver; void main() { handedOver = 1.0; gl_Position = ftransform(); }",
       "varying vec3 handedOver; void main() { gl_FragColor = vec4(handedOver, 1.0); }", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    OutputCapture out = startCapture(stdout);
    OutputCapture err = startCapture(stderr);
    const GLuint program = buildShaderProgram(c.vertex, c.fragment);
    const std::string standardOutput = finishCapture(out);
    const std::string debugChannel = finishCapture(err);
    ASSERT_NE(program, 0u);

    const std::vector<GLenum> kinds = {GL_FRAGMENT_SHADER, GL_VERTEX_SHADER};
    EXPECT_EQ(attachedShaderKinds(program), kinds) << "the fragment shader is attached first";
    const ProgramLogs logs = driverLogs(program);
    EXPECT_NE(logs.program, "");
    if (c.shadersFail) {
      EXPECT_NE(logs.fragment.find("fragmentStageUnknown"), std::string::npos) << logs.fragment;
      EXPECT_NE(logs.vertex.find("vertexStageUnknown"), std::string::npos) << logs.vertex;
    } else {
      EXPECT_NE(logs.program.find("handedOver"), std::string::npos) << logs.program;
    }
    EXPECT_EQ(debugChannel, logs.fragment + logs.vertex + logs.program);
    EXPECT_EQ(standardOutput, c.fragment + std::string("\n") + logs.program);

    // Start-up's builds announce the program's name before its logs; the fault follows them.
    OutputCapture namedErr = startCapture(stderr);
    OutputCapture namedOut = startCapture(stdout);
    GLuint named = 0;
    EXPECT_FALSE(buildNamedShaderProgram("named", c.vertex, c.fragment, &named));
    finishCapture(namedOut);
    const std::string namedDebug = finishCapture(namedErr);
    const ProgramLogs namedLogs = driverLogs(named);
    const std::string announced = "named" + namedLogs.fragment + namedLogs.vertex + namedLogs.program + "\n";
    EXPECT_EQ(namedDebug.substr(0, announced.size()), announced);
  }
}
