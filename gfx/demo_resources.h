#pragma once
// Every graphics resource the scenes use, made once by startGraphics and never changed after,
// except that the passes re-attach textures to flatTarget.
#include <cstdint>

#include "gfx/gl_api.h"
#include "gfx/image_texture.h"

struct DemoResources {
  // Images, in the order start-up decodes them.
  GLuint logoTexture;
  GLuint bigFontTexture;
  GLuint glintTexture;
  GLuint nameTileTexture;
  GLuint logoGlowTexture;
  GLuint smallFontTexture;
  GLuint pointerTexture;
  GLuint shellWindowTexture;
  GLuint diskHandTexture;
  // Where the logo and its glow have ink: drawing them changes no pixel elsewhere.
  ImageInk logoInk;
  ImageInk logoGlowInk;
  // Render textures and framebuffers.
  GLuint cubeViewTexture;    // 250x190
  GLuint bootScreenTexture;  // 640x480
  GLuint mainSceneTexture;   // 640x480
  GLuint wallTexture;        // 640x480, with depth
  GLuint flatTarget;         // colour only; attachment switched per pass
  GLuint wallTarget;         // wallTexture + 640x480 depth renderbuffer
  // Programs and their uniforms.
  GLuint cubeProgram;
  GLuint fxaaProgram;
  GLuint backgroundProgram;
  GLuint crtProgram;
  // The CRT program reading the vignette from vignetteTexture (unit 1); 0 where the driver
  // cannot draw into a float texture, and then crtProgram draws the pass.
  GLuint crtMappedProgram;
  GLuint vignetteTexture;  // 640x480, one float per pixel
  GLint cubeTimeLocation;
  GLint cubeKickLocation;
  GLint cubeKick2Location;
  GLint cubeNeonLocation;
  GLint cubeMoveLocation;
  GLint backgroundTimeLocation;
  GLint backgroundKickLocation;
  GLint crtTimeLocation;
  GLint crtKickLocation;
  GLint crtMappedTimeLocation;
  GLint crtMappedKickLocation;
  // Per-box delays of the wall, multiples of 3 in 0..123.
  int32_t wallColumnDelays[25];
};
extern DemoResources demoResources;
