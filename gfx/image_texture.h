#pragma once
// Decodes embedded PNG images into textures.
#include <cstddef>

#include "gfx/gl_api.h"

// Decodes the PNG of `length` bytes at `bytes` to straight-alpha RGBA, top row first, and uploads
// it as a new nearest-filtered, repeating texture, left bound to GL_TEXTURE_2D. Returns 0 and
// creates nothing when the bytes do not decode.
GLuint loadImageTexture(const unsigned char* bytes, std::size_t length);

// Why the last loadImageTexture failed, in the decoder's words.
const char* imageDecodeFailure();
