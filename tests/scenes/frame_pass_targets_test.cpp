// The frame's pass table promises that each pass binds its own target, so a tool may run any pass
// alone: none may draw into whatever framebuffer happened to be bound before it.
#include <gtest/gtest.h>

#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "tests/support/gl_test_support.h"

TEST_F(GlTest, EveryFramePassDrawsOnlyIntoItsOwnTarget) {
  const TestTarget bystander = createTestTarget(640, 480);
  // The boot screen with its strips, and a kick: every pass has something to draw.
  setTestFrameState(15000, KickSync{14950, 1});
  for (const FramePass& pass : framePasses) {
    bindTestTarget(bystander);
    clearBoundFramebuffer(1.0f, 0.0f, 1.0f, 1.0f);
    pass.run();
    const TestImage image = readTestTarget(bystander);
    int touched = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const TestPixel p = image.at(x, y);
        if (p.r != 255 || p.g != 0 || p.b != 255 || p.a != 255) ++touched;
      }
    }
    EXPECT_EQ(touched, 0) << "the " << pass.name << " pass drew into the framebuffer bound before it";
  }
  setTestFrameState(0, KickSync{0, 0});
}
