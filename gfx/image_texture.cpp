#include "gfx/image_texture.h"

#include <climits>
#include <string>
#include <utility>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#include "gfx/texture_object.h"

namespace {
// Why the last loadImageTexture failed, as a clause after the image's name.
std::string lastFailure;

const char* glErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "an error";
  }
}

GLuint fail(std::string clause) {
  lastFailure = std::move(clause);
  return 0;
}

bool alphaInked(const stbi_uc* texel) { return texel[3] != 0; }
bool colourInked(const stbi_uc* texel) { return texel[0] != 0 || texel[1] != 0 || texel[2] != 0; }

TexelRect inkRect(const stbi_uc* pixels, int width, int height, bool (*inked)(const stbi_uc*)) {
  TexelRect r{width, height, 0, 0};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (!inked(pixels + (static_cast<std::size_t>(row) * width + column) * 4)) continue;
      if (column < r.firstColumn) r.firstColumn = column;
      if (row < r.firstRow) r.firstRow = row;
      if (column >= r.endColumn) r.endColumn = column + 1;
      if (row >= r.endRow) r.endRow = row + 1;
    }
  }
  if (r.endColumn == 0) r = TexelRect{0, 0, 0, 0};
  return r;
}
}  // namespace

GLuint loadImageTexture(const unsigned char* bytes, std::size_t length, ImageInk* ink) {
  if (!bytes || length == 0 || length > static_cast<std::size_t>(INT_MAX)) return fail("cannot be decoded: no image data");
  int width = 0;
  int height = 0;
  int channelsInFile = 0;
  // Four channels asked: images without alpha come out opaque, palettes take their tRNS alphas.
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(length), &width, &height, &channelsInFile, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    return fail(std::string("cannot be decoded: ") + (reason ? reason : "no image data"));
  }

  // Errors left by earlier calls are not this texture's. Bounded: without a current context (or
  // with a lost one) some drivers answer an error on every call, and each call clears one flag.
  for (int flags = 0; flags < 16 && glGetError() != GL_NO_ERROR; ++flags) {
  }
  GLuint texture = createTextureObject(GL_NEAREST, GL_REPEAT);
  // Rows of 4-byte pixels are always a multiple of 4 bytes, so this alignment never pads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (texture) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Only for the callers that draw less with it: each rectangle reads every pixel once.
  ImageInk found{};
  if (ink) found = {width, height, inkRect(pixels, width, height, alphaInked), inkRect(pixels, width, height, colourInked)};
  stbi_image_free(pixels);
  const GLenum error = glGetError();
  if (!texture || error != GL_NO_ERROR) {
    if (texture) glDeleteTextures(1, &texture);
    return fail("decodes to " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels, but no texture can be created for it (the driver answers " +
                (texture ? glErrorName(error) : "with no texture name") + ")");
  }
  if (ink) *ink = found;
  return texture;
}

const char* imageTextureFailure() { return lastFailure.c_str(); }
