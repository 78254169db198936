#pragma once
// Creation of a 2D texture with its sampling set, shared by the image and render textures.
#include "gfx/gl_api.h"

// Generates a texture, binds it to GL_TEXTURE_2D and sets both filters and both wrap modes
// (magnification, minification, wrap t, wrap s, in that order); it is left bound.
GLuint createTextureObject(GLint filter, GLint wrap);
