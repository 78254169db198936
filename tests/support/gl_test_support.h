#pragma once
// GL test harness: a real hidden 640x480 window and context opened through the demo's own
// platform backend, graphics start-up, offscreen targets, quads and pixel read-back.
//
// Typical use:
//   TEST_F(GlTest, Something) {            // SetUp has opened the window and run startGraphics
//     TestTarget target = createTestTarget(250, 190);
//     setUniform1f(demoResources.cubeProgram, "time", 0.0f);
//     drawProgramOverTarget(target, demoResources.cubeProgram, 0);
//     TestImage image = readTestTarget(target);
//     EXPECT_EQ(image.at(10, 10).a, 0);      // (x, y) from the top-left corner
//   }
// For a whole pass: setTestFrameState(ms, kick), call the pass, then readTexture(...) of the
// render texture it drew into, or readWindow() for what reached the window.
// Without a display every GL test fails in SetUp; none is skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/gl_api.h"
#include "scenes/demo_state.h"

// Opens the demo's window (hidden) and makes its context current, once per process; false
// after printing the reason when there is no display. Replaces the fault box with a line on
// standard error, since no one would close a modal box on the test display.
bool openTestWindow();

// openTestWindow, then startGraphics once per process; the result of that one start-up.
bool startTestGraphics();

// True once startTestGraphics has run in this process.
bool testGraphicsStarted();

// An RGBA8 texture (nearest filtering, clamped) as the only attachment of its own framebuffer.
struct TestTarget {
  GLuint framebuffer;
  GLuint texture;
  int width;
  int height;
};
TestTarget createTestTarget(int width, int height);

// Binds the target and sets the 2D view of its size (origin top left) with an identity model-view.
void bindTestTarget(const TestTarget& target);

// Clears the colour of the bound framebuffer to (r, g, b, a); the clear colour is restored after.
void clearBoundFramebuffer(float r, float g, float b, float a);

// Draws the quad (x0, y0)-(x1, y1) of the current 2D view in the given colour with `program`
// (0: fixed function, texturing as currently enabled) and `texture` bound on unit 0 (0: leave as
// is). Texture coordinate t = 1 is at the top edge; face culling is bypassed for the draw, and
// program 0 is left in use.
void drawTestQuad(GLuint program, GLuint texture, float x0, float y0, float x1, float y1,
                  float r = 1.0f, float g = 1.0f, float b = 1.0f, float a = 1.0f);

// Binds the target, and draws one quad covering it with `program` and `texture`, colour white,
// blending off.
void drawProgramOverTarget(const TestTarget& target, GLuint program, GLuint texture);

// Sets a uniform of `program` by name (the program is used for the call, then program 0).
void setUniform1f(GLuint program, const char* name, float value);
void setUniform3f(GLuint program, const char* name, float x, float y, float z);

// The driver's own texts for a built program, each "" when the driver reports none, read here
// independently of the builder that wrote them out.
struct ProgramLogs {
  std::string fragment;
  std::string vertex;
  std::string program;
};
ProgramLogs driverLogs(GLuint program);

// The kinds (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER) of the shaders attached to `program`, in the
// order the driver lists them, which is the order they were attached.
std::vector<GLenum> attachedShaderKinds(GLuint program);

// A parameter of one attachment of `framebuffer` (glGetFramebufferAttachmentParameteriv), which is
// bound for the query; framebuffer 0 is bound after.
GLint framebufferAttachmentParameter(GLuint framebuffer, GLenum attachment, GLenum name);

// The frame state every pass reads: elapsedMs, the kick record and the quit request.
void setTestFrameState(int32_t elapsed, KickSync kick, bool quit = false, int32_t quitMs = 0);

struct TestPixel {
  int r;
  int g;
  int b;
  int a;
};

// Pixels read back from GL, rows bottom-up as GL stores them.
struct TestImage {
  int width;
  int height;
  std::vector<uint8_t> rgba;
  // Pixel (x, y) with (0, 0) at the top-left corner, y growing downwards (screen convention).
  TestPixel at(int x, int y) const;
  // Pixel (x, y) in GL window coordinates: (0, 0) at the bottom-left, as gl_FragCoord counts.
  TestPixel atGl(int x, int y) const;
};

TestImage readTestTarget(const TestTarget& target);
// Reads a texture's level 0 of the given size through a scratch framebuffer.
TestImage readTexture(GLuint texture, int width, int height);
// Reads the window's 640x480 back buffer (framebuffer 0), where a frame goes before the swap.
TestImage readWindow();

// A test with a GL context and the demo's graphics started.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(startTestGraphics()) << "no GL display or graphics start-up failed"; }
};
