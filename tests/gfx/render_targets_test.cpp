/*
 * Checks the GL objects set up in demoResources from the GlTest fixture. The first test reads back
 * each render texture's level-0 size and its filter and wrap settings. The second checks the two
 * framebuffers' attachments, then draws into the wall target to show that its depth buffer rejects
 * a farther quad, and rebinds framebuffer 0 at the end.
 */
#include <gtest/gtest.h>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "platform/platform.h"
#include "tests/support/gl_test_support.h"

TEST_F(GlTest, RenderTexturesAreLinearClampedAndSized) {
  struct Case {
    const char* name;
    GLuint texture;
    int width;
    int height;
  };
  const DemoResources& r = demoResources;
  const Case cases[] = {{"cube view", r.cubeViewTexture, 250, 190},
                        {"boot screen", r.bootScreenTexture, 640, 480},
                        {"main scene", r.mainSceneTexture, 640, 480},
                        {"wall", r.wallTexture, 640, 480}};
  for (const Case& c : cases) {
    glBindTexture(GL_TEXTURE_2D, c.texture);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, c.width) << c.name;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, c.height) << c.name;
    // Every texture must filter linearly and clamp on both axes; each row pairs a parameter with
    // its expected value.
    const GLenum parameters[][2] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                    {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                    {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                    {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
    for (const auto& parameter : parameters) {
      glGetTexParameteriv(GL_TEXTURE_2D, parameter[0], &value);
      EXPECT_EQ(static_cast<GLenum>(value), parameter[1]) << c.name;
    }
  }
  glBindTexture(GL_TEXTURE_2D, r.wallTexture);
}

TEST_F(GlTest, FlatTargetStartsOnTheCubeViewAndWallTargetHasDepth) {
  const DemoResources& r = demoResources;
  // The flat target renders into the cube view texture with no depth attachment, while the wall
  // target pairs the wall texture with a depth renderbuffer of at least 16 bits.
  EXPECT_EQ(framebufferAttachmentParameter(r.flatTarget, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(r.cubeViewTexture));
  EXPECT_EQ(framebufferAttachmentParameter(r.flatTarget, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
            GL_NONE);
  EXPECT_EQ(framebufferAttachmentParameter(r.wallTarget, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(r.wallTexture));
  EXPECT_EQ(framebufferAttachmentParameter(r.wallTarget, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
            GL_RENDERBUFFER);
  EXPECT_GE(framebufferAttachmentParameter(r.wallTarget, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE),
            16);
  // The unsized format, so the driver gives the wall its best depth rather than a fixed 16 bits.
  auto renderbufferParameter = reinterpret_cast<PFNGLGETRENDERBUFFERPARAMETERIVPROC>(
      platformGetGlProcAddress("glGetRenderbufferParameteriv"));
  GLint depthFormat = 0;
  // Binds the renderbuffer behind the wall target's depth attachment so that its internal format
  // can be queried.
  glEntryPoints.glBindRenderbuffer(
      GL_RENDERBUFFER,
      static_cast<GLuint>(
          framebufferAttachmentParameter(r.wallTarget, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)));
  renderbufferParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &depthFormat);
  EXPECT_EQ(depthFormat, GL_DEPTH_COMPONENT);

  // The wall target really keeps depth: a far quad drawn after a near one stays hidden.
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, r.wallTarget);
  // The viewport matches the wall texture's 640 by 480 size, and identity matrices make each
  // vertex's z its normalized depth.
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Culling is off so that neither quad is dropped for its facing; it is turned back on before the
  // read-back.
  glDisable(GL_CULL_FACE);
  // Red is drawn first at z -0.5 and green second at z 0.5, so a working depth test keeps the
  // farther green quad hidden.
  const float quads[2][4] = {{-0.5f, 1, 0, 0}, {0.5f, 0, 1, 0}};  // z, then colour
  for (const auto& q : quads) {
    glColor3f(q[1], q[2], q[3]);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, q[0]);
    glVertex3f(1, -1, q[0]);
    glVertex3f(1, 1, q[0]);
    glVertex3f(-1, 1, q[0]);
    glEnd();
  }
  glEnable(GL_CULL_FACE);
  const TestImage image = readTexture(r.wallTexture, 640, 480);
  // The point (320, 240) is the image centre, which both full-screen quads cover.
  const TestPixel p = image.at(320, 240);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
