#pragma once
// Decodes embedded PNG images into textures.
#include <cstddef>

#include "gfx/gl_api.h"

// Decodes the PNG of `length` bytes at `bytes` to straight-alpha RGBA, top row first, and uploads
// it as a new nearest-filtered, repeating texture, left bound to GL_TEXTURE_2D. Returns 0 and
// keeps nothing when the bytes do not decode or the driver cannot make the texture.
GLuint loadImageTexture(const unsigned char* bytes, std::size_t length);

// Why the last loadImageTexture failed, as a clause that follows the image's name: "cannot be
// decoded: " and the decoder's words, or what the driver said when the texture could not be made.
const char* imageTextureFailure();
