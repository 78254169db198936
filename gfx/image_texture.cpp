#include "gfx/image_texture.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#include "gfx/texture_object.h"

GLuint loadImageTexture(const unsigned char* bytes, std::size_t length) {
  if (!bytes || length == 0 || length > static_cast<std::size_t>(INT_MAX)) return 0;
  int width = 0;
  int height = 0;
  int channelsInFile = 0;
  // Four channels asked: images without alpha come out opaque, palettes take their tRNS alphas.
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(length), &width, &height, &channelsInFile, 4);
  if (!pixels) return 0;

  GLuint texture = createTextureObject(GL_NEAREST, GL_REPEAT);
  // Rows of 4-byte pixels are always a multiple of 4 bytes, so this alignment never pads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  stbi_image_free(pixels);
  return texture;
}

const char* imageDecodeFailure() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "no image data";
}
