/*
 * Builds every resource of demoResources in one fixed sequence and starts the frame clock last.
 * The embedded images go through a table of member pointers, so one loop decodes them and stores
 * each texture and, where asked, its ink. The four programs are built in a chain that stops at the
 * first failure. Each failure is reported by the step that found it, and startGraphics then
 * returns false without running the later steps.
 */
#include "gfx/graphics_startup.h"

#include <string>

#include "assets/embedded.h"
#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "gfx/graphics_fault.h"
#include "gfx/image_texture.h"
#include "gfx/program_warm_up.h"
#include "gfx/render_targets.h"
#include "gfx/runtime_random.h"
#include "gfx/shader_program.h"
#include "gfx/shader_sources.h"
#include "gfx/vignette_map.h"
#include "platform/frame_clock.h"
#include "platform/platform.h"

namespace {
struct EmbeddedImage {
  const char* name;
  const unsigned char* bytes;
  const std::size_t* size;
  // Member pointers let one loop write into whichever field of demoResources the entry names.
  GLuint DemoResources::*texture;
  ImageInk DemoResources::*ink;  // null where no drawing needs it
};

// In the order start-up decodes them.
const EmbeddedImage embeddedImages[] = {
    {"logo", logoPng, &logoPngSize, &DemoResources::logoTexture, &DemoResources::logoInk},
    {"big font", bigFontPng, &bigFontPngSize, &DemoResources::bigFontTexture, nullptr},
    {"glint", glintPng, &glintPngSize, &DemoResources::glintTexture, nullptr},
    {"name tile", nameTilePng, &nameTilePngSize, &DemoResources::nameTileTexture, nullptr},
    {"logo glow", logoGlowPng, &logoGlowPngSize, &DemoResources::logoGlowTexture, &DemoResources::logoGlowInk},
    {"small font", smallFontPng, &smallFontPngSize, &DemoResources::smallFontTexture, nullptr},
    {"pointer", pointerPng, &pointerPngSize, &DemoResources::pointerTexture, nullptr},
    {"shell window", shellWindowPng, &shellWindowPngSize, &DemoResources::shellWindowTexture, nullptr},
    {"disk hand", diskHandPng, &diskHandPngSize, &DemoResources::diskHandTexture, nullptr},
};

bool loadImages() {
  for (const EmbeddedImage& image : embeddedImages) {
    // The ink member becomes the address of that field in demoResources, so only the logo and logo
    // glow entries get their ink rectangles filled.
    GLuint texture = loadImageTexture(image.bytes, *image.size, image.ink ? &(demoResources.*image.ink) : nullptr);
    if (!texture) {
      const std::string text =
          std::string("The embedded image \"") + image.name + "\" " + imageTextureFailure() + ".";
      reportGraphicsFault(text.c_str());
      return false;
    }
    demoResources.*image.texture = texture;
  }
  return true;
}

bool buildNamedProgram(const char* name, const unsigned char* vertexSource, const unsigned char* fragmentSource,
                       GLuint* program) {
  return buildNamedShaderProgram(name, shaderText(vertexSource), shaderText(fragmentSource), program);
}

bool buildPrograms() {
  // The && chain stops at the first program that fails, whose build has already reported the
  // fault; the programs after it stay unbuilt.
  return buildNamedProgram("cube", cubeVertexShader, cubeFragmentShader, &demoResources.cubeProgram) &&
         buildNamedProgram("fxaa", passThroughVertexShader, fxaaFragmentShader, &demoResources.fxaaProgram) &&
         buildNamedProgram("background", passThroughVertexShader, backgroundFragmentShader,
                           &demoResources.backgroundProgram) &&
         buildNamedProgram("crt", passThroughVertexShader, crtFragmentShader, &demoResources.crtProgram);
}

}  // namespace

void lookUpProgramUniforms() {
  const GlEntryPoints& gl = glEntryPoints;
  DemoResources& r = demoResources;
  // Each program is made current while its uniforms are looked up, because glUniform1i writes to
  // the program in use; it is unbound again afterwards.
  gl.glUseProgram(r.cubeProgram);
  r.cubeTimeLocation = gl.glGetUniformLocation(r.cubeProgram, "time");
  r.cubeKickLocation = gl.glGetUniformLocation(r.cubeProgram, "kick");
  r.cubeKick2Location = gl.glGetUniformLocation(r.cubeProgram, "kick2");
  r.cubeNeonLocation = gl.glGetUniformLocation(r.cubeProgram, "neon");
  r.cubeMoveLocation = gl.glGetUniformLocation(r.cubeProgram, "move");
  gl.glUseProgram(0);

  gl.glUseProgram(r.fxaaProgram);
  gl.glUniform1i(gl.glGetUniformLocation(r.fxaaProgram, "textureSampler"), 0);
  gl.glUseProgram(0);

  gl.glUseProgram(r.backgroundProgram);
  r.backgroundTimeLocation = gl.glGetUniformLocation(r.backgroundProgram, "time");
  r.backgroundKickLocation = gl.glGetUniformLocation(r.backgroundProgram, "kick");
  gl.glUniform1i(gl.glGetUniformLocation(r.backgroundProgram, "textureSampler"), 0);
  gl.glUseProgram(0);

  gl.glUseProgram(r.crtProgram);
  r.crtTimeLocation = gl.glGetUniformLocation(r.crtProgram, "time");
  r.crtKickLocation = gl.glGetUniformLocation(r.crtProgram, "kick");
  gl.glUniform1i(gl.glGetUniformLocation(r.crtProgram, "iChannel0"), 0);
  gl.glUseProgram(0);
}

void fillWallColumnDelays(int32_t delays[25]) {
  // Seeding makes the delays the same on every run and platform. For example, a draw of 130 gives
  // 130 mod 125 = 5, then 5 div 3 = 1, then 1 x 3 = 3.
  seedRuntimeRandom(611);
  for (int i = 0; i < 25; ++i) delays[i] = (drawRuntimeRandom() % 125) / 3 * 3;
}

bool startGraphics() {
  // The delays need no GL context, so they are filled before anything can fail.
  fillWallColumnDelays(demoResources.wallColumnDelays);
  if (!loadImages()) return false;
  loadWglExtensions();
  // Every later step calls through glEntryPoints, so a missing entry stops start-up here.
  if (!loadGlEntryPoints()) return false;
  platformSetSwapInterval(1);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearColor(7 / 255.0f, 16 / 255.0f, 32 / 255.0f, 1.0f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  if (!buildPrograms()) return false;
  lookUpProgramUniforms();
  glEntryPoints.glActiveTexture(GL_TEXTURE0);
  createRenderTargets();
  // The vignette map is built from the same sources as crtProgram; it may leave crtMappedProgram
  // 0, and the warm-up then falls back to crtProgram.
  prepareVignetteMap(shaderText(passThroughVertexShader), shaderText(crtFragmentShader));
  warmUpPrograms();

  startFrameClock();
  return true;
}
