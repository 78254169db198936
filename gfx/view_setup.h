#pragma once
// Projections for the passes; both leave the model-view matrix current and untouched.

// Pixel space of width x height with the origin at the top left, y growing downwards; sets the viewport.
void setup2DView(int width, int height);
// 60 degree vertical field of view, aspect 640/480 in single precision, near 1, far 100; keeps the viewport.
void setupPerspectiveView();
// A quad over the whole width x height of the 2D view, wound clockwise on screen, without texture
// coordinates: for programs that place each pixel from its window position.
void drawViewQuad(int width, int height);
