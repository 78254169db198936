/*
 * Reads the four render targets' textures back from GL into one buffer, in the table's order, and
 * sizes that buffer from the same table.
 */
#include "tools/compare/target_pictures.h"

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"

const TargetPicture targetPictures[targetCount] = {
    {"cube view", 250, 190},
    {"main scene", 640, 480},
    {"boot screen", 640, 480},
    {"box wall", 640, 480},
};

size_t targetPictureBytes() {
  size_t bytes = 0;
  // At three bytes a pixel: 250 x 190 x 3 = 142,500, plus 640 x 480 x 3 = 921,600 for each of the
  // other three, 2,907,300 in all.
  for (const TargetPicture& t : targetPictures) bytes += static_cast<size_t>(t.width) * t.height * 3;
  return bytes;
}

std::vector<unsigned char> readTargetPictures() {
  const GLuint textures[targetCount] = {demoResources.cubeViewTexture, demoResources.mainSceneTexture,
                                        demoResources.bootScreenTexture, demoResources.wallTexture};
  std::vector<unsigned char> pixels(targetPictureBytes());
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  // readCaptureFrame has already set the pack alignment to 1 for every frame.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  size_t at = 0;
  for (int i = 0; i < targetCount; ++i) {
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    // Writes all of level 0 at the offset, so each texture's size must match its table entry.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data() + at);
    at += static_cast<size_t>(targetPictures[i].width) * targetPictures[i].height * 3;
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  return pixels;
}
