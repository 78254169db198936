#include <gtest/gtest.h>

#include "gfx/gl_entry_points.h"
#include "tests/support/gl_test_support.h"

// The harness's own promises: offscreen targets and the window read back top-left first.
TEST_F(GlTest, HarnessReadsTargetsAndWindowInScreenCoordinates) {
  TestTarget target = createTestTarget(64, 32);
  bindTestTarget(target);
  clearBoundFramebuffer(0, 0, 1, 1);
  glDisable(GL_BLEND);
  drawTestQuad(0, 0, 0, 0, 64, 8, 1, 0, 0, 1);  // the top 8 rows in screen terms
  const TestImage image = readTestTarget(target);
  EXPECT_EQ(image.at(5, 3).r, 255);
  EXPECT_EQ(image.at(5, 3).b, 0);
  EXPECT_EQ(image.at(5, 20).r, 0);
  EXPECT_EQ(image.at(5, 20).b, 255);
  EXPECT_EQ(image.atGl(5, 31).r, 255);

  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, 640, 480);
  clearBoundFramebuffer(0, 1, 0, 1);
  const TestImage window = readWindow();
  EXPECT_EQ(window.at(0, 0).g, 255);
  EXPECT_EQ(window.at(639, 479).g, 255);
  EXPECT_EQ(window.at(320, 240).r, 0);
}
