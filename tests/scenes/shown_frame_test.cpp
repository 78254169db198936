// The frame the demo draws leaves out the passes the window cannot show; the window must get the
// same bytes as from the frame with every pass drawn, and the state carried to later frames (the
// text cursor, the GL state) must be the same.
#include <gtest/gtest.h>

#include <string>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/shader_program.h"
#include "gfx/shader_sources.h"
#include "gfx/vignette_map.h"
#include "scenes/compose_frame.h"
#include "scenes/cube_view.h"
#include "scenes/demo_state.h"
#include "scenes/text.h"
#include "tests/support/gl_test_support.h"

namespace {

// State a pass relies on finding, as something other than a frame could have left it: the box
// wall's lighting set-up undone, views, winding and blending wrong, a program in use. Every pass
// that runs sets what it needs; one that is left out must leave what it would have.
void strayState() {
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_NORMALIZE);
  glDisable(GL_LIGHT0);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glFrontFace(GL_CCW);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(13.0f, 7.0f, 0.0f);
  glViewport(0, 0, 100, 100);
  glColor4f(0.3f, 0.6f, 0.9f, 0.5f);
  glEntryPoints.glUseProgram(demoResources.fxaaProgram);
  cursorX = 333;
  cursorY = 222;
}

struct Drawn {
  TestImage window;
  int32_t cursorX, cursorY;
};

Drawn draw(bool (*compose)(int32_t), int32_t t, KickSync kick, bool quit, int32_t quitMs) {
  setTestFrameState(t, kick, quit, quitMs);
  strayState();
  EXPECT_TRUE(compose(t));
  Drawn d{readWindow(), cursorX, cursorY};
  setTestFrameState(0, {0, 0}, false, 0);
  return d;
}

const FramePass& passNamed(const std::string& name) {
  for (const FramePass& pass : framePasses) {
    if (pass.name == name) return pass;
  }
  ADD_FAILURE() << "no pass named " << name;
  return framePasses[0];
}

int differingBytes(const TestImage& a, const TestImage& b) {
  int count = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) count += a.rgba[i] != b.rgba[i];
  return count;
}

TEST_F(GlTest, LeavingOutUnseenPassesChangesNoWindowByte) {
  struct Case {
    const char* what;
    int32_t t;
    KickSync kick;
    bool quit;
    int32_t quitMs;
  };
  const Case cases[] = {
      // Only the boot screen shows: the main scene and the cube view are left out.
      {"insert-disk screen", 3000, {0, 0}, false, 0},
      {"strips and a kick", 15000, {14950, 1}, false, 0},
      // Quitting before any text is due: the exit screen's typing places the boot screen's cursor.
      {"quit on the empty desktop", 7100, {0, 0}, true, 7000},
      {"quit while the logo types", 9300, {0, 0}, true, 9000},
      // Everything shows, or all but the cube view under the exit screen.
      {"wall turning", 21500, {21420, 2}, false, 0},
      {"quit mid-turn", 21500, {21420, 2}, true, 21000},
      // Only the main scene shows: the boot screen is left out, and the cube view until the cube
      // slides into it.
      {"title, the cube outside its view", 26000, {25950, 1}, false, 0},
      {"cube sliding in", 37000, {36960, 2}, false, 0},
      {"main scene after a kick", 40000, {39950, 0}, false, 0},
      {"greeting page", 113000, {112950, 2}, false, 0},
      {"exit screen, frame lit", 45700, {44800, 1}, true, 44000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Drawn every = draw(composeAllPassesAt, c.t, c.kick, c.quit, c.quitMs);
    const Drawn shown = draw(composeShownFrameAt, c.t, c.kick, c.quit, c.quitMs);
    EXPECT_EQ(differingBytes(shown.window, every.window), 0);
    EXPECT_EQ(shown.cursorX, every.cursorX);
    EXPECT_EQ(shown.cursorY, every.cursorY);
  }
}

TEST_F(GlTest, CubeViewIsTransparentBlackWhileTheCubeWaitsOutside) {
  // What lets a frame leave out the cube view and its inset before the slide: not one pixel of
  // the cube shows, even at either extreme of the kick's sideways swing (+1 at 40 ms, -0.5 at
  // 120 ms after the kick); once it counts as in view, part way into the slide, it shows.
  struct Case {
    int32_t t, kickMs;
    bool inView;
  };
  const Case cases[] = {{30040, 30000, false}, {30040, 29920, false}, {35700, 35600, false},
                        {37000, 36960, true},  {38000, 37880, true}};
  for (const Case& c : cases) {
    setTestFrameState(c.t, {c.kickMs, 1});
    EXPECT_EQ(cubeInView(c.t), c.inView) << c.t;
    passNamed("cube view").run();
    const TestImage view = readTexture(demoResources.cubeViewTexture, 250, 190);
    setTestFrameState(0, {0, 0});
    int shown = 0;
    for (uint8_t byte : view.rgba) shown += byte != 0;
    if (c.inView) {
      EXPECT_GT(shown, 1000) << c.t;
    } else {
      EXPECT_EQ(shown, 0) << c.t << ", kick at " << c.kickMs;
    }
  }
}

TEST_F(GlTest, FramePassesSeenFollowTheWallAndTheQuit) {
  // The shipped delays: the first box turns from 19,070 ms, the last has turned from 24,751 ms.
  struct Case {
    int32_t t;
    bool quit;
    bool cubeView, mainScene, bootScreen;
  };
  // The cube waits outside its view until the slide begins at 35,700 ms.
  const Case cases[] = {
      {19070, false, false, false, true}, {19071, false, false, true, true},
      {19071, true, false, true, true},   {24751, false, false, true, false},
      {24751, true, false, true, false},  {12000, true, false, false, true},
      {35700, false, false, true, false}, {35701, false, true, true, false},
      {35701, true, false, true, false},
  };
  for (const Case& c : cases) {
    setTestFrameState(c.t, {0, 0}, c.quit, c.t - 100);
    const bool cubeView = passNamed("cube view").canShow();
    const bool mainScene = passNamed("main scene").canShow();
    const bool bootScreen = passNamed("boot screen").canShow();
    const bool wall = passNamed("box wall").canShow() && passNamed("crt").canShow();
    setTestFrameState(0, {0, 0}, false, 0);
    EXPECT_EQ(cubeView, c.cubeView) << c.t << (c.quit ? " quitting" : "");
    EXPECT_EQ(mainScene, c.mainScene) << c.t << (c.quit ? " quitting" : "");
    EXPECT_EQ(bootScreen, c.bootScreen) << c.t << (c.quit ? " quitting" : "");
    EXPECT_TRUE(wall) << c.t;
  }
}

}  // namespace

// The CRT pass reads the vignette from a texture made at start-up; the window must get the bytes
// of the program that works it out for every pixel, which stays the fallback.
TEST_F(GlTest, VignetteMapGivesTheCrtProgramsOwnBytes) {
  DemoResources& r = demoResources;
  ASSERT_NE(r.crtMappedProgram, 0u) << "the driver draws into float textures, so the map is used";
  const GLuint mapped = r.crtMappedProgram;
  const int32_t moments[][2] = {{3000, 0}, {15000, 14950}, {21500, 21420}, {40000, 39950}, {113000, 112950}};
  for (const auto& m : moments) {
    SCOPED_TRACE(m[0]);
    const Drawn withMap = draw(composeShownFrameAt, m[0], {m[1], 1}, false, 0);
    r.crtMappedProgram = 0;
    const Drawn computed = draw(composeShownFrameAt, m[0], {m[1], 1}, false, 0);
    r.crtMappedProgram = mapped;
    EXPECT_EQ(differingBytes(withMap.window, computed.window), 0);
  }
}

// A CRT source without that vignette (one being edited while the show runs) gets no map, and the
// texture unit 0 binding the passes left survives the attempt as well as a successful build.
TEST_F(GlTest, VignetteMapIsLeftOutForASourceWithoutTheVignette) {
  DemoResources& r = demoResources;
  const GLuint mapped = r.crtMappedProgram;
  const GLuint texture = r.vignetteTexture;
  glBindTexture(GL_TEXTURE_2D, r.wallTexture);
  std::string other = shaderText(crtFragmentShader);
  const std::size_t at = other.find("* vignette(uv) *");
  ASSERT_NE(at, std::string::npos);
  other.replace(at, 16, "*");
  prepareVignetteMap(shaderText(passThroughVertexShader), other.c_str());
  EXPECT_EQ(r.crtMappedProgram, 0u);
  EXPECT_EQ(r.vignetteTexture, 0u);
  prepareVignetteMap(shaderText(passThroughVertexShader), shaderText(crtFragmentShader));
  EXPECT_NE(r.crtMappedProgram, 0u);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), r.wallTexture);
  // The new map stays for the tests after this one; the one from start-up goes.
  deleteReplacedProgram(mapped);
  glDeleteTextures(1, &texture);
}
