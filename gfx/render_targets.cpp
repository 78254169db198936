/*
 * Creates the four render textures, then the two framebuffers over them, and checks each
 * framebuffer once it is assembled. flatTarget has only a colour attachment, while wallTarget adds
 * a depth renderbuffer. Faults go to the debug channel and standard output, not to a box, and
 * start-up goes on.
 */
#include "gfx/render_targets.h"

#include <cstdio>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/texture_object.h"
#include "platform/platform.h"

namespace {
GLuint createRenderTexture(int width, int height) {
  GLuint texture = createTextureObject(GL_LINEAR, GL_CLAMP_TO_EDGE);
  // The null upload reserves storage of the given size without pixels; the contents stay undefined
  // until a pass draws into them.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  return texture;
}

void writeBoth(const char* text) {
  debugOutput(text);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// An incomplete target draws nothing, so say which one and why instead of a silent black show.
void reportIncomplete(const char* name, GLenum status) {
  char text[96];
  // The status is printed in hex, for example 0x8CD6 for GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT; 96
  // bytes hold the longest name with room to spare.
  std::snprintf(text, sizeof text, "Framebuffer %s is incomplete: status 0x%04X.\n", name, status);
  writeBoth(text);
}
}  // namespace

void createRenderTargets() {
  demoResources.cubeViewTexture = createRenderTexture(250, 190);
  demoResources.bootScreenTexture = createRenderTexture(640, 480);
  demoResources.mainSceneTexture = createRenderTexture(640, 480);
  demoResources.wallTexture = createRenderTexture(640, 480);

  // The renderbuffer's name is not stored in demoResources; wallTarget is its only user.
  GLuint depthRenderbuffer = 0;
  glEntryPoints.glGenRenderbuffers(1, &depthRenderbuffer);
  glEntryPoints.glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer);
  glEntryPoints.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, 640, 480);

  glEntryPoints.glGenFramebuffers(1, &demoResources.flatTarget);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       demoResources.cubeViewTexture, 0);
  // The draw buffer belongs to the bound framebuffer, so each target sets its own while it is
  // bound.
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  GLenum flatStatus = glEntryPoints.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (flatStatus != GL_FRAMEBUFFER_COMPLETE) reportIncomplete("flatTarget", flatStatus);

  glEntryPoints.glGenFramebuffers(1, &demoResources.wallTarget);
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.wallTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       demoResources.wallTexture, 0);
  glEntryPoints.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  GLenum wallStatus = glEntryPoints.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (wallStatus == GL_FRAMEBUFFER_COMPLETE) {
    writeBoth("FBO COMPLETE.\n");
  } else {
    reportIncomplete("wallTarget", wallStatus);
  }

  // Unbinding leaves later start-up drawing on the window until a pass binds a target.
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
