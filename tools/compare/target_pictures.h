#pragma once
// The pictures the passes leave in the demo's render targets, read back to tell in which pass two
// frames that differ part ways. A pass that was skipped leaves an older picture in its target.
#include <cstddef>
#include <vector>

struct TargetPicture {
  const char* pass;  // the pass that draws into it
  int width, height;
};
constexpr int targetCount = 4;
// The cube view, the main scene, the boot screen and the box wall, in drawing order.
extern const TargetPicture targetPictures[targetCount];

// Reads each target's texture as RGB, bottom row first, one after another; leaves the texture
// binding as it found it, so the frames after see no change.
std::vector<unsigned char> readTargetPictures();
// Bytes readTargetPictures returns.
size_t targetPictureBytes();
