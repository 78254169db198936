/*
 * Runs GL tests against a real window and context made by the demo's platform layer, with helpers
 * that draw quads into offscreen framebuffers and read pixels back. openTestWindow and
 * startTestGraphics do their work at most once per process and cache the results in testWindow.
 * Every later test therefore reuses the same context and sees the same outcome. Several helpers
 * leave GL state changed (framebuffer binding, blending, program 0), so callers bind what they
 * need before each step.
 */
#include "tests/support/gl_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "gfx/gl_entry_points.h"
#include "gfx/graphics_fault.h"
#include "gfx/graphics_startup.h"
#include "gfx/view_setup.h"
#include "platform/platform.h"

namespace {
// opened and started record that a step ran; openResult and startResult record what it returned.
struct TestWindow {
  bool opened;
  bool openResult;
  bool started;
  bool startResult;
};
TestWindow testWindow = {false, false, false, false};

void faultToStandardError(const char* text, const char* caption) { std::fprintf(stderr, "%s: %s\n", caption, text); }

std::vector<GLuint> attachedShaders(GLuint program) {
  // Looked up once and kept in a static. At most 8 attached shaders are listed; any beyond that
  // are cut off.
  static auto getAttached = reinterpret_cast<PFNGLGETATTACHEDSHADERSPROC>(platformGetGlProcAddress("glGetAttachedShaders"));
  GLuint shaders[8] = {};
  GLsizei count = 0;
  getAttached(program, 8, &count, shaders);
  return std::vector<GLuint>(shaders, shaders + count);
}

GLenum shaderKind(GLuint shader) {
  GLint kind = 0;
  glEntryPoints.glGetShaderiv(shader, GL_SHADER_TYPE, &kind);
  return static_cast<GLenum>(kind);
}

// Serves both shaders and programs, whose getters share these signatures. The reported length
// counts the terminating zero, so the string is cut to the written count.
std::string infoLogText(GLuint object, PFNGLGETSHADERIVPROC getLength, PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return "";
  std::vector<char> text(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  getLog(object, length, &written, text.data());
  return std::string(text.data(), static_cast<size_t>(written));
}

TestImage readBoundFramebuffer(int width, int height) {
  TestImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  // Alignment 1 packs rows with no padding, matching the width*height*4 vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}
}  // namespace

bool openTestWindow() {
  if (testWindow.opened) return testWindow.openResult;
  testWindow.opened = true;
  graphicsFaultBox = faultToStandardError;
  // This is only a warning: creating the window is still attempted, and openResult reports any
  // failure.
  if (!std::getenv("DISPLAY")) std::fprintf(stderr, "gl_test_support: DISPLAY is not set; GL tests need an X display\n");
  // The tests draw and read back themselves: no paint or resize handler.
  const WindowDescription window = {false, nullptr, nullptr, requestQuit};
  int exitCode = 0;
  testWindow.openResult = platformCreateWindow(window, &exitCode);
  return testWindow.openResult;
}

bool startTestGraphics() {
  if (!openTestWindow()) return false;
  if (!testWindow.started) {
    // Marked before startGraphics runs, so a failed start-up is returned again rather than
    // retried.
    testWindow.started = true;
    testWindow.startResult = startGraphics();
  }
  return testWindow.startResult;
}

bool testGraphicsStarted() { return testWindow.started; }

TestTarget createTestTarget(int width, int height) {
  TestTarget target{0, 0, width, height};
  glGenTextures(1, &target.texture);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With null data the texture's contents are undefined until drawn or cleared. The new
  // framebuffer stays bound, so the draws that follow land in this target.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glEntryPoints.glGenFramebuffers(1, &target.framebuffer);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return target;
}

void bindTestTarget(const TestTarget& target) {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  setup2DView(target.width, target.height);
  glLoadIdentity();
}

void clearBoundFramebuffer(float r, float g, float b, float a) {
  GLfloat previous[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

void drawTestQuad(GLuint program, GLuint texture, float x0, float y0, float x1, float y1, float r, float g, float b,
                  float a) {
  // Culling could drop the quad if its winding faced away under the current front-face setting;
  // the previous state is restored after the draw.
  const bool culling = glIsEnabled(GL_CULL_FACE);
  glDisable(GL_CULL_FACE);
  if (texture) glBindTexture(GL_TEXTURE_2D, texture);
  glEntryPoints.glUseProgram(program);
  glColor4f(r, g, b, a);
  glBegin(GL_QUADS);
  // t = 1 at y0: with the view's origin at the top, the texture's last row, which is the top in
  // GL's bottom-up storage, lands at the top edge, so images appear upright.
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(x0, y0);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(x1, y0);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(x1, y1);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(x0, y1);
  glEnd();
  glEntryPoints.glUseProgram(0);
  if (culling) glEnable(GL_CULL_FACE);
}

void drawProgramOverTarget(const TestTarget& target, GLuint program, GLuint texture) {
  bindTestTarget(target);
  // Blending is left off afterwards.
  glDisable(GL_BLEND);
  drawTestQuad(program, texture, 0.0f, 0.0f, static_cast<float>(target.width), static_cast<float>(target.height));
}

void setUniform1f(GLuint program, const char* name, float value) {
  glEntryPoints.glUseProgram(program);
  // A name the program lacks gives location -1, and GL ignores a uniform set at -1, so a misspelt
  // name changes nothing and raises no error.
  glEntryPoints.glUniform1f(glEntryPoints.glGetUniformLocation(program, name), value);
  glEntryPoints.glUseProgram(0);
}

void setUniform3f(GLuint program, const char* name, float x, float y, float z) {
  glEntryPoints.glUseProgram(program);
  glEntryPoints.glUniform3f(glEntryPoints.glGetUniformLocation(program, name), x, y, z);
  glEntryPoints.glUseProgram(0);
}

ProgramLogs driverLogs(GLuint program) {
  ProgramLogs logs;
  for (GLuint shader : attachedShaders(program)) {
    const std::string log = infoLogText(shader, glEntryPoints.glGetShaderiv, glEntryPoints.glGetShaderInfoLog);
    (shaderKind(shader) == GL_FRAGMENT_SHADER ? logs.fragment : logs.vertex) = log;
  }
  logs.program = infoLogText(program, glEntryPoints.glGetProgramiv, glEntryPoints.glGetProgramInfoLog);
  return logs;
}

std::vector<GLenum> attachedShaderKinds(GLuint program) {
  std::vector<GLenum> kinds;
  for (GLuint shader : attachedShaders(program)) kinds.push_back(shaderKind(shader));
  return kinds;
}

void setTestFrameState(int32_t elapsed, KickSync kick, bool quit, int32_t quitMs) {
  // These are the demo's own globals, and they stay set for later tests in the process.
  elapsedMs = elapsed;
  kickSync = kick;
  quitRequested = quit;
  quitRequestMs = quitMs;
}

TestPixel TestImage::atGl(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside " << width << "x" << height;
    // -1 in every channel never equals a read byte, so any comparison with this pixel also fails.
    return TestPixel{-1, -1, -1, -1};
  }
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return TestPixel{p[0], p[1], p[2], p[3]};
}

// Flips the row: in a 480-high image, at(0, 0) reads GL row 479.
TestPixel TestImage::at(int x, int y) const { return atGl(x, height - 1 - y); }

TestImage readTestTarget(const TestTarget& target) {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return readBoundFramebuffer(target.width, target.height);
}

TestImage readTexture(GLuint texture, int width, int height) {
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  // Created on the first call and reused. The texture stays attached after return, and the
  // caller's framebuffer binding is restored.
  static GLuint scratch = 0;
  if (!scratch) glEntryPoints.glGenFramebuffers(1, &scratch);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, scratch);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  TestImage image = readBoundFramebuffer(width, height);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return image;
}

TestImage readWindow() {
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  TestImage image = readBoundFramebuffer(640, 480);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return image;
}

GLint framebufferAttachmentParameter(GLuint framebuffer, GLenum attachment, GLenum name) {
  // Looked up on every call. Framebuffer 0 is bound afterwards, not the one bound before.
  auto query = reinterpret_cast<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC>(
      platformGetGlProcAddress("glGetFramebufferAttachmentParameteriv"));
  GLint value = -1;
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  query(GL_FRAMEBUFFER, attachment, name, &value);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return value;
}
