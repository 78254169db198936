// What graphics start-up writes and leaves behind. The capture needs the first start-up of the
// process, so this program holds nothing else.
#include <gtest/gtest.h>
#include <string>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/graphics_startup.h"
#include "gfx/shader_sources.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"
#include "tests/support/gl_test_support.h"
#include "tests/support/output_capture.h"

namespace {
struct BuiltProgram {
  const char* name;
  GLuint program;
  const unsigned char* fragmentSource;
};
}  // namespace

TEST(GraphicsStartup, WritesExactlyTheNamesSourcesLogsAndCompletionAndStartsTheClockLast) {
  ASSERT_TRUE(openTestWindow()) << "no GL display";
  ASSERT_FALSE(testGraphicsStarted());
  OutputCapture out = startCapture(stdout);
  OutputCapture err = startCapture(stderr);
  const int64_t before = platformCounter();
  const bool started = startTestGraphics();
  const int64_t after = platformCounter();
  const std::string standardOutput = finishCapture(out);
  const std::string debugChannel = finishCapture(err);
  ASSERT_TRUE(started) << debugChannel;

  // Both channels are fully determined by the sources and what the driver logged for each build
  // (nothing, on drivers that log only problems).
  const DemoResources& r = demoResources;
  const BuiltProgram programs[] = {{"cube", r.cubeProgram, cubeFragmentShader},
                                   {"fxaa", r.fxaaProgram, fxaaFragmentShader},
                                   {"background", r.backgroundProgram, backgroundFragmentShader},
                                   {"crt", r.crtProgram, crtFragmentShader}};
  std::string expectedDebug = "WGL_EXT_swap_control supported.\n";
  std::string expectedOutput;
  for (const BuiltProgram& p : programs) {
    const ProgramLogs logs = driverLogs(p.program);
    expectedDebug += p.name + logs.fragment + logs.vertex + logs.program;
    expectedOutput += shaderText(p.fragmentSource) + std::string("\n") + logs.program;
  }
  expectedDebug += "FBO COMPLETE.\n";
  expectedOutput += "FBO COMPLETE.\n";
  EXPECT_EQ(debugChannel, expectedDebug);
  EXPECT_EQ(standardOutput, expectedOutput);

  // Demo time 0 is the end of start-up: the clock's origin lies in the last part of it, after
  // the images, the shader builds and the warm-up draws.
  EXPECT_GT(frameClock.origin - before, after - frameClock.origin);
  EXPECT_LE(frameClock.origin, after);
}

TEST(GraphicsStartup, FillsEveryResourceAndLeavesTheFirstFrameState) {
  ASSERT_TRUE(startTestGraphics()) << "no GL display or start-up failed";
  const DemoResources& r = demoResources;
  const GLuint handles[] = {r.logoTexture,     r.bigFontTexture,   r.glintTexture,       r.nameTileTexture,
                            r.logoGlowTexture, r.smallFontTexture, r.pointerTexture,     r.shellWindowTexture,
                            r.diskHandTexture, r.cubeViewTexture,  r.bootScreenTexture,  r.mainSceneTexture,
                            r.wallTexture,     r.flatTarget,       r.wallTarget,         r.cubeProgram,
                            r.fxaaProgram,     r.backgroundProgram, r.crtProgram};
  for (GLuint handle : handles) EXPECT_NE(handle, 0u);
  const GLint locations[] = {r.cubeTimeLocation,       r.cubeKickLocation,       r.cubeKick2Location,
                             r.cubeNeonLocation,       r.cubeMoveLocation,       r.backgroundTimeLocation,
                             r.backgroundKickLocation, r.crtTimeLocation,        r.crtKickLocation};
  for (GLint location : locations) EXPECT_GE(location, 0);
  // The shared vertex stage reads time for the CRT only; the anti-aliasing program gains no uniform.
  EXPECT_EQ(glEntryPoints.glGetUniformLocation(r.fxaaProgram, "time"), -1);

  GLint value = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(static_cast<GLuint>(value), r.wallTexture);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // The programs' warm-up draws the CRT with multisampling off, as the main scene leaves it; the
  // first frame expects it on again.
  EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CCW);
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_BACK);
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_SMOOTH);
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 7 / 255.0f);
  EXPECT_FLOAT_EQ(clear[1], 16 / 255.0f);
  EXPECT_FLOAT_EQ(clear[2], 32 / 255.0f);
  EXPECT_FLOAT_EQ(clear[3], 1.0f);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  // Both matrices back to identity after the warm-up's 2D views, the model-view one current.
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_MODELVIEW);
  const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (GLenum matrix : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX}) {
    GLfloat m[16];
    glGetFloatv(matrix, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], identity[i]) << "matrix " << matrix << ", element " << i;
  }

  int32_t delays[25];
  fillWallColumnDelays(delays);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(r.wallColumnDelays[i], delays[i]);
}
