/*
 * Renders single demo frames offscreen and returns them as top-down RGBA pictures, and decodes PNG
 * bytes for comparison. Each frame function sets elapsedMs where needed and attaches a scene
 * texture to the shared flatTarget framebuffer. It then recreates the state the main scene pass
 * leaves, clears, draws, and reads 640x480 back before binding framebuffer 0. stb_image is
 * compiled here as static and PNG-only, with file loading left out.
 */
#include "frame_probe.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "gfx/view_setup.h"
#include "scenes/boot_screen.h"
#include "scenes/demo_state.h"
#include "scenes/exit_screen.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

Rgba Picture::at(int x, int y) const {
  // There is no bounds check. Rows are top-down, as readTarget and stb_image both store them.
  const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

Picture decodePng(const unsigned char* bytes, std::size_t size) {
  Picture picture;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &picture.width,
                                          &picture.height, &channels, 4);
  // A failed decode yields an empty Picture. channels receives the file's own count, while the 4
  // forces RGBA output.
  if (!pixels) return Picture{};
  picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 4);
  stbi_image_free(pixels);
  return picture;
}

bool near(Rgba a, Rgba b, int tolerance) {
  // Alpha is not compared.
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

namespace {

void bindFlatTarget(GLuint texture) {
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, demoResources.flatTarget);
  glEntryPoints.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

// The state the main scene pass leaves for the passes after it.
void mainSceneLeftState() {
  setup2DView(640, 480);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glFrontFace(GL_CW);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
}

Picture readTarget() {
  Picture picture;
  picture.width = 640;
  picture.height = 480;
  std::vector<unsigned char> bottomUp(640 * 480 * 4);
  // Each row is 2560 bytes, a multiple of 4, so this alignment adds no padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  picture.rgba.resize(bottomUp.size());
  for (int row = 0; row < 480; ++row) {
    // GL row 479 - row goes to picture row row, which turns GL's bottom-up order top-down.
    std::copy_n(&bottomUp[static_cast<std::size_t>(479 - row) * 640 * 4], 640 * 4,
                &picture.rgba[static_cast<std::size_t>(row) * 640 * 4]);
  }
  glEntryPoints.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return picture;
}

}  // namespace

Picture bootScreenFrame(int32_t t) {
  elapsedMs = t;
  bindFlatTarget(demoResources.bootScreenTexture);
  mainSceneLeftState();
  glClearColor(51.0f / 255.0f, 85.0f / 255.0f, 119.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  drawBootScreen();
  return readTarget();
}

// The underneath colour is cleared as opaque; its alpha is ignored.
Picture sceneFrame(const std::function<void()>& draw, Rgba underneath) {
  bindFlatTarget(demoResources.mainSceneTexture);
  mainSceneLeftState();
  glClearColor(underneath.r / 255.0f, underneath.g / 255.0f, underneath.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  draw();
  return readTarget();
}

Picture exitScreenFrame(int32_t t, Rgba underneath) {
  elapsedMs = t;
  return sceneFrame(drawExitScreen, underneath);
}
