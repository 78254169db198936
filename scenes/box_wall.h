#pragma once
// The wall of 5x5 boxes that turns the boot screen (front faces) into the main scene (back faces),
// rendered in perspective with depth into wallTexture.
#include <cstdint>

// Sizes of the wall, recomputed each frame from fixed numbers in single precision.
struct WallGeometry {
  float tanHalfFov;  // tangent of half the 60 degree view, with 3.145 for a half turn
  float halfWidth;   // half the view's width at distance 5
  float halfHeight;  // half the view's height at distance 5
  float boxWidth;    // also the box depth
  float boxHeight;
  double lift;       // how far a box comes towards the viewer
  double restDepth;  // distance of a box's middle from the eye at rest
  float sideGrey;
};
WallGeometry wallGeometry();

// Where one box is at time t for its delay entry (0..123, in units of 40 ms).
struct BoxPose {
  float fly;    // 0 at rest, 1 fully lifted
  float angle;  // degrees about the vertical axis; twice that about the horizontal one
  float x, y, z;  // first translation of the box's transform
};
BoxPose boxPose(const WallGeometry& g, int col, int row, int delayEntry, int32_t t);

// Which faces of the wall can reach the picture at t for the 25 delay entries: the front faces
// (the boot screen) while any box is short of its half turn, the back faces (the main scene) once
// any box has begun it.
struct WallFacesShown {
  bool front, back;
};
WallFacesShown wallFacesShown(const int32_t delays[25], int32_t t);

// Draws the 25 boxes for elapsedMs into wallTarget, clearing it first; relies on the lighting
// set-up of the main scene pass and leaves the depth test off, lighting on and texturing off.
void drawBoxWall();
