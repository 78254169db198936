#pragma once
// Straightforward versions of the cube and screen programs, each step written out as the effect
// is described, without the product's shortcuts (the cube's bounding sphere and shading after the
// march, the CRT's colour-shift noise worked out per vertex). Built here on the same driver,
// they give the pictures that the product's programs must equal bit for bit.
#include "gfx/gl_api.h"

// Built once per process; a build failure fails the calling test.
GLuint literalCubeProgram();
GLuint literalFxaaProgram();
GLuint literalBackgroundProgram();
GLuint literalCrtProgram();

// Draws, in every pixel, the colour-shift noise of the literal CRT at its `time` as red and the
// same noise with its two arguments swapped as green: what a test needs to pick times at which
// a fault in that noise shows.
GLuint crtNoiseProbeProgram();
