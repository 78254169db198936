#pragma once
// The CRT's vignette depends on the pixel's position alone: worked out once into a float texture
// by the CRT program's own expression, the CRT pass then reads it instead of evaluating it again
// for every pixel of every frame.

// Builds, from the CRT program's sources, the vignette texture (bound on texture unit 1 from then
// on) and the CRT program that reads it; where the source has no vignette to take out or the
// driver cannot draw into a float texture, both stay 0 and the CRT pass keeps the program that
// works the vignette out itself. Writes nothing to any channel. Leaves what the CRT pass leaves:
// texture unit 0 active with its binding kept, no program in use, the window's framebuffer bound,
// the 2D view of the window and clockwise front faces.
void prepareVignetteMap(const char* vertexSource, const char* crtSource);

// Deletes both, for a CRT program replaced while the show runs.
void dropVignetteMap();
