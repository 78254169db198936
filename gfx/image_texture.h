#pragma once
// Decodes embedded PNG images into textures.
#include <cstddef>

#include "gfx/gl_api.h"

// A rectangle of texels: columns firstColumn..endColumn-1, rows firstRow..endRow-1 counted from
// the image's top row (texture row 0). Empty when endColumn <= firstColumn.
struct TexelRect {
  int firstColumn, firstRow, endColumn, endRow;
};

// Where an image has ink, for drawing that can leave its clear texels out: `alpha` holds every
// texel whose alpha is not 0, `colour` every texel whose red, green or blue is not 0.
struct ImageInk {
  int width, height;
  TexelRect alpha;
  TexelRect colour;
};

// Decodes the PNG of `length` bytes at `bytes` to straight-alpha RGBA, top row first, and uploads
// it as a new nearest-filtered, repeating texture, left bound to GL_TEXTURE_2D. Returns 0 and
// keeps nothing when the bytes do not decode or the driver cannot make the texture. Where `ink`
// is given, a texture made also fills it in.
GLuint loadImageTexture(const unsigned char* bytes, std::size_t length, ImageInk* ink = nullptr);

// Why the last loadImageTexture failed, as a clause that follows the image's name: "cannot be
// decoded: " and the decoder's words, or what the driver said when the texture could not be made.
const char* imageTextureFailure();
