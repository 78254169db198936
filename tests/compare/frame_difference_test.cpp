// Counting the pixels in which two frames differ, and where.
#include <gtest/gtest.h>

#include <vector>

#include "tools/compare/frame_difference.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;

TEST(FrameDifference, EveryChangedPixelCountedOnceAndBoxed) {
  struct Change {
    int x, y, channel, delta;
  };
  struct Case {
    std::vector<Change> changes;
    FrameDifference expected;  // pixels, left, top, right, bottom, largest
  };
  const Case cases[] = {
      {{}, {0, width, height, -1, -1, 0}},
      // Corners and the last channel: a scan that stopped a byte short of a row would miss them.
      {{{0, 0, 0, 1}}, {1, 0, 0, 0, 0, 1}},
      {{{639, 479, 2, -1}}, {1, 639, 479, 639, 479, 1}},
      // Two channels of one pixel are one pixel; the largest channel difference counts.
      {{{5, 7, 0, 3}, {5, 7, 2, -100}}, {1, 5, 7, 5, 7, 100}},
      {{{600, 10, 1, 2}, {20, 300, 0, 9}, {20, 301, 1, 1}}, {3, 20, 10, 600, 301, 9}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> a(width * height * 3, 100), b = a;
    for (const Change& ch : c.changes) b[(ch.y * width + ch.x) * 3 + ch.channel] += ch.delta;
    const FrameDifference d = compareFrames(a.data(), b.data(), width, height);
    EXPECT_EQ(d.pixels, c.expected.pixels);
    EXPECT_EQ(d.largest, c.expected.largest);
    if (c.expected.pixels > 0) {
      EXPECT_EQ(d.left, c.expected.left);
      EXPECT_EQ(d.top, c.expected.top);
      EXPECT_EQ(d.right, c.expected.right);
      EXPECT_EQ(d.bottom, c.expected.bottom);
    }
  }
}

}  // namespace
