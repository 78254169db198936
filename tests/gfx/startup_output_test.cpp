// What graphics start-up writes and leaves behind. The capture needs the first start-up of the
// process, so this program holds nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/graphics_startup.h"
#include "gfx/shader_sources.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"
#include "tests/support/gl_test_support.h"

namespace {
struct Redirect {
  int fd;
  int saved;
  FILE* file;
};

Redirect redirect(FILE* stream) {
  std::fflush(stream);
  Redirect r{fileno(stream), -1, std::tmpfile()};
  r.saved = dup(r.fd);
  dup2(fileno(r.file), r.fd);
  return r;
}

std::string restore(FILE* stream, Redirect r) {
  std::fflush(stream);
  dup2(r.saved, r.fd);
  close(r.saved);
  std::string text;
  std::rewind(r.file);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, r.file)) > 0) text.append(buffer, n);
  std::fclose(r.file);
  return text;
}

// Position of each part in order, each found after the end of the one before; npos when missing.
std::vector<size_t> findInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::vector<size_t> positions;
  size_t from = 0;
  for (const std::string& part : parts) {
    size_t at = from == std::string::npos ? std::string::npos : text.find(part, from);
    positions.push_back(at);
    from = at == std::string::npos ? at : at + part.size();
  }
  return positions;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(GraphicsStartup, WritesNamesLogsAndCompletionInOrderAndStartsTheClockLast) {
  ASSERT_TRUE(openTestWindow()) << "no GL display";
  ASSERT_FALSE(testGraphicsStarted());
  Redirect out = redirect(stdout);
  Redirect err = redirect(stderr);
  const int64_t before = platformCounter();
  const bool started = startTestGraphics();
  const int64_t after = platformCounter();
  const std::string standardOutput = restore(stdout, out);
  const std::string debugChannel = restore(stderr, err);
  ASSERT_TRUE(started) << debugChannel;

  const std::string fbo = "FBO COMPLETE.\n";
  // Debug channel: the extension line, the four names each followed by its logs, completion last.
  const std::vector<std::string> debugParts = {"WGL_EXT_swap_control supported.\n", "cube", "fxaa", "background",
                                               "crt", fbo};
  for (size_t at : findInOrder(debugChannel, debugParts)) EXPECT_NE(at, std::string::npos) << debugChannel;
  EXPECT_EQ(debugChannel.rfind("WGL_EXT_swap_control supported.\n", 0), 0u) << debugChannel;
  EXPECT_EQ(count(debugChannel, "WGL_EXT_swap_control supported.\n"), 1u);
  EXPECT_EQ(count(debugChannel, fbo), 1u);
  ASSERT_GE(debugChannel.size(), fbo.size());
  EXPECT_EQ(debugChannel.substr(debugChannel.size() - fbo.size()), fbo);

  // Standard output: each fragment source, a line break, its program log; completion last.
  const std::vector<std::string> outParts = {
      std::string(shaderText(cubeFragmentShader)) + "\n", std::string(shaderText(fxaaFragmentShader)) + "\n",
      std::string(shaderText(backgroundFragmentShader)) + "\n", std::string(shaderText(crtFragmentShader)) + "\n",
      fbo};
  std::vector<size_t> positions = findInOrder(standardOutput, outParts);
  for (size_t at : positions) EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(positions[0], 0u);
  EXPECT_EQ(count(standardOutput, fbo), 1u);
  ASSERT_GE(standardOutput.size(), fbo.size());
  EXPECT_EQ(standardOutput.substr(standardOutput.size() - fbo.size()), fbo);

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

  int32_t delays[25];
  fillWallColumnDelays(delays);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(r.wallColumnDelays[i], delays[i]);
}
