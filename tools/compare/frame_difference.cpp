/*
 * Measures how two RGB frames differ: each pixel's largest channel gap counts the pixel and grows
 * an inclusive bounding box, and rows that match byte for byte are skipped whole.
 */
#include "tools/compare/frame_difference.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

FrameDifference compareFrames(const unsigned char* a, const unsigned char* b, int width, int height) {
  // Left and top start past the last column and row, and right and bottom start at -1, so the
  // first differing pixel sets all four; identical frames keep this empty box.
  FrameDifference d{0, width, height, -1, -1, 0};
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    const unsigned char* ra = a + y * rowBytes;
    const unsigned char* rb = b + y * rowBytes;
    // Almost every row of almost every frame is equal; let memcmp say so first.
    if (std::memcmp(ra, rb, rowBytes) == 0) continue;
    for (int x = 0; x < width; ++x) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(ra[x * 3 + c] - rb[x * 3 + c]));
      if (worst == 0) continue;
      ++d.pixels;
      d.largest = std::max(d.largest, worst);
      d.left = std::min(d.left, x);
      d.right = std::max(d.right, x);
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y);
    }
  }
  return d;
}
