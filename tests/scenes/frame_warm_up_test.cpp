// The start-up warm-up frames: everything they touch is put back, so the show's first frame finds
// the state graphics start-up leaves and draws what it would have drawn without them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/graphics_startup.h"
#include "gfx/runtime_random.h"
#include "platform/frame_clock.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "scenes/frame_warm_up.h"
#include "scenes/text.h"
#include "tests/support/gl_test_support.h"

namespace {

// The GL state the passes change, as queried values in a fixed order.
struct GlSnapshot {
  std::vector<GLboolean> enabled;
  std::vector<GLint> integers;
  std::vector<GLfloat> floats;
};

GlSnapshot snapshotGlState() {
  const GLenum caps[] = {GL_BLEND,  GL_DEPTH_TEST,     GL_CULL_FACE,     GL_TEXTURE_2D, GL_LIGHTING,
                         GL_LIGHT0, GL_NORMALIZE,      GL_COLOR_MATERIAL, GL_COLOR_SUM,  GL_MULTISAMPLE};
  const GLenum integers[] = {GL_BLEND_SRC,          GL_BLEND_DST,           GL_FRONT_FACE,
                             GL_CULL_FACE_MODE,     GL_DEPTH_FUNC,          GL_MATRIX_MODE,
                             GL_TEXTURE_BINDING_2D, GL_ACTIVE_TEXTURE,      GL_CURRENT_PROGRAM,
                             GL_FRAMEBUFFER_BINDING, GL_COLOR_MATERIAL_FACE, GL_COLOR_MATERIAL_PARAMETER,
                             GL_LIGHT_MODEL_TWO_SIDE, GL_SHADE_MODEL};
  const struct {
    GLenum name;
    int count;
  } floats[] = {{GL_VIEWPORT, 4},        {GL_COLOR_CLEAR_VALUE, 4},  {GL_CURRENT_COLOR, 4},
                {GL_CURRENT_SECONDARY_COLOR, 4}, {GL_PROJECTION_MATRIX, 16}, {GL_MODELVIEW_MATRIX, 16},
                {GL_LINE_WIDTH, 1}};
  GlSnapshot s;
  for (GLenum cap : caps) s.enabled.push_back(glIsEnabled(cap));
  for (GLenum name : integers) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    s.integers.push_back(value);
  }
  for (const auto& f : floats) {
    GLfloat values[16] = {};
    glGetFloatv(f.name, values);
    s.floats.insert(s.floats.end(), values, values + f.count);
  }
  return s;
}

// The next number the runtime generator would give, without disturbing anyone who reads it later.
int nextRandomAfterStartUp() {
  int32_t delays[25];
  fillWallColumnDelays(delays);
  return drawRuntimeRandom();
}

class FrameWarmUp : public GlTest {};

TEST_F(FrameWarmUp, PutsBackEverythingItsFramesTouched) {
  const GlSnapshot before = snapshotGlState();
  setTestFrameState(1234, KickSync{777, 2}, false, 0);
  cursorX = 5;
  cursorY = 7;
  const int64_t clockOrigin = frameClock.origin;

  warmUpFrames();

  const GlSnapshot after = snapshotGlState();
  EXPECT_EQ(after.enabled, before.enabled);
  EXPECT_EQ(after.integers, before.integers);
  EXPECT_EQ(after.floats, before.floats);
  EXPECT_EQ(elapsedMs, 1234);
  EXPECT_EQ(kickSync.lastKickMs, 777);
  EXPECT_EQ(kickSync.neonIndex, 2u);
  EXPECT_FALSE(quitRequested);
  EXPECT_EQ(quitRequestMs, 0);
  EXPECT_EQ(cursorX, 5);
  EXPECT_EQ(cursorY, 7);
  // The warm-up frames draw strips, which reseed the generator.
  const int drawn = drawRuntimeRandom();
  EXPECT_EQ(drawn, nextRandomAfterStartUp());
  // Demo time 0 moves to the end of the warm-up.
  EXPECT_GT(frameClock.origin, clockOrigin);
  // The flat target holds the cube view again, as start-up left it, whatever the last pass of the
  // warm-up frames attached.
  EXPECT_EQ(framebufferAttachmentParameter(demoResources.flatTarget, GL_COLOR_ATTACHMENT0,
                                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(demoResources.cubeViewTexture));
}

TEST_F(FrameWarmUp, LeavesTheShowsFramesUnchanged) {
  struct Moment {
    int32_t ms;
    KickSync kick;
    bool quit;
  };
  // Typing with the cursor, the wall mid-turn, the exit screen.
  const Moment moments[] = {{7250, {0, 0}, false}, {21500, {21420, 2}, false}, {45000, {44800, 1}, true}};
  auto drawAll = [&] {
    std::vector<TestImage> images;
    for (const Moment& m : moments) {
      cursorX = 0;
      cursorY = 0;
      setTestFrameState(m.ms, m.kick, m.quit, 44000);
      EXPECT_TRUE(composeAllPassesAt(m.ms));
      images.push_back(readWindow());
      images.push_back(readTexture(demoResources.wallTexture, 640, 480));
    }
    setTestFrameState(0, {0, 0}, false, 0);
    return images;
  };
  const std::vector<TestImage> without = drawAll();
  warmUpFrames();
  const std::vector<TestImage> with = drawAll();
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(with[i].rgba == without[i].rgba);
  }
}

}  // namespace
