// Boot and exit screens drawn offscreen at exact times and probed against the pictures they are
// made of: positions, colours, timing of every phase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "assets/embedded.h"
#include "assets/texts.h"
#include "frame_probe.h"
#include "gfx/demo_resources.h"
#include "scenes/boot_screen.h"
#include "scenes/compose_frame.h"
#include "scenes/demo_state.h"
#include "scenes/text.h"
#include "tests/support/gl_test_support.h"

namespace {

const Rgba black{0, 0, 0, 255};
const Rgba white{255, 255, 255, 255};
const Rgba desktopBlue{51, 85, 119, 255};
const Rgba tint{211, 239, 244, 255};
const Rgba cursorOrange{255, 128, 0, 255};
const Rgba red{255, 0, 0, 255};

// A texel times the current colour, rounded to the nearest level as the texture stage does.
Rgba modulate(Rgba texel, Rgba colour) {
  const auto times = [](int a, int b) { return (a * b + 127) / 255; };
  return Rgba{times(texel.r, colour.r), times(texel.g, colour.g), times(texel.b, colour.b), texel.a};
}

Rgba over(Rgba source, Rgba destination) {
  const auto mix = [&](int s, int d) { return (s * source.a + d * (255 - source.a) + 127) / 255; };
  return Rgba{mix(source.r, destination.r), mix(source.g, destination.g),
              mix(source.b, destination.b), 255};
}

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

std::string describe(Rgba c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Compares every pixel of `area` except `skip` with `expected`; reports the first few misses.
void expectArea(const Picture& frame, Rect area, const std::function<Rgba(int, int)>& expected,
                int tolerance = 1, std::initializer_list<Rect> skip = {}) {
  int misses = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      bool skipped = false;
      for (const Rect& s : skip) skipped = skipped || s.contains(x, y);
      if (skipped) continue;
      const Rgba want = expected(x, y);
      const Rgba got = frame.at(x, y);
      if (!near(got, want, tolerance)) {
        if (++misses <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << describe(got) << ", expected "
                        << describe(want);
        }
      }
    }
  }
  EXPECT_EQ(misses, 0);
}

const Picture& diskPicture() {
  static const Picture picture = decodePng(diskHandPng, diskHandPngSize);
  return picture;
}
const Picture& shellPicture() {
  static const Picture picture = decodePng(shellWindowPng, shellWindowPngSize);
  return picture;
}
const Picture& pointerPicture() {
  static const Picture picture = decodePng(pointerPng, pointerPngSize);
  return picture;
}
const Picture& smallFontPicture() {
  static const Picture picture = decodePng(smallFontPng, smallFontPngSize);
  return picture;
}

// The small-font glyph of character c, texel (gx, gy) of its 8x16 cell.
Rgba glyphTexel(char c, int gx, int gy) {
  const int index = static_cast<unsigned char>(c) - 32;
  return smallFontPicture().at(index % 32 * 8 + gx, index / 32 * 16 + gy);
}

class ScreenFrames : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(diskPicture().width, 132);
    ASSERT_EQ(shellPicture().width, 640);
    ASSERT_EQ(pointerPicture().width, 11);
    ASSERT_EQ(smallFontPicture().width, 256);
    // As at program start; the exit screen's lines move the cursor too.
    cursorX = 0;
    cursorY = 0;
  }
};

TEST_F(ScreenFrames, BlackBeforeTheFade) {
  const Picture frame = bootScreenFrame(1000);
  expectArea(frame, Rect{0, 0, 640, 480}, [](int, int) { return black; }, 0);
}

TEST_F(ScreenFrames, WhiteWithTheDiskPictureCentredUntilTheDesktop) {
  const Rect picture{188, 107, 452, 373};
  for (int t : {3000, 6999}) {
    SCOPED_TRACE(t);
    const Picture frame = bootScreenFrame(t);
    expectArea(frame, Rect{0, 0, 640, 480}, [&](int x, int y) {
      if (!picture.contains(x, y)) return white;
      return over(diskPicture().at((x - 188) / 2, (y - 107) / 2), white);
    });
  }
}

TEST_F(ScreenFrames, DesktopWithTheShellWindowFromSevenSeconds) {
  const Picture frame = bootScreenFrame(7000);
  const PointerPosition p = pointerPosition(7000);
  const Rect pointer{p.x, p.y, p.x + 22, p.y + 22};
  const Rect cursor{10, 47, 20, 65};
  expectArea(frame, Rect{0, 0, 640, 20}, [](int, int) { return desktopBlue; }, 1, {pointer});
  expectArea(frame, Rect{0, 380, 640, 480}, [](int, int) { return desktopBlue; });
  expectArea(frame, Rect{0, 20, 640, 380}, [](int x, int y) {
    return over(modulate(shellPicture().at(x, y - 20), tint), desktopBlue);
  }, 2, {pointer, cursor});
  expectArea(frame, cursor, [](int, int) { return cursorOrange; });
}

// Every glyph due at t shows its opaque texels in the tint at its place in the text block.
void expectTypedRows(const Picture& frame, int32_t t, std::initializer_list<Rect> skip) {
  static const int rowStartMs[19] = {7200, 7280, 7360, 7440, 8700, 8780, 8860, 8940, 9020, 9100,
                                     9180, 9260, 9340, 9420, 9500, 9580, 9660, 9740, 9820};
  for (int row = 0; row < 19; ++row) {
    const char* text = bootTextLines[row];
    const TypedLine line = typedLine(0, 16 * row, static_cast<int>(std::strlen(text)), rowStartMs[row], t);
    for (int i = 0; i < line.visible; ++i) {
      const int left = 10 + 8 * i;
      const int top = 47 + 16 * row;
      expectArea(frame, Rect{left, top, left + 8, top + 16}, [&](int x, int y) {
        const Rgba texel = glyphTexel(text[i], x - left, y - top);
        return texel.a == 255 ? modulate(texel, tint) : frame.at(x, y);
      }, 1, skip);
    }
  }
}

TEST_F(ScreenFrames, TypesTheRowsWithTheCursorJustBehind) {
  const Picture empty = bootScreenFrame(7199);
  struct Case {
    int t;
    int cursorLeft, cursorTop;
    int pendingRow, pendingColumn;  // the next character still to come, or -1
  };
  const Case cases[] = {
      {7250, 10 + 8 * 17, 47, 0, 17},  // row 0 has 17 characters at 7,250 ms
      {7299, 10 + 8 * 7, 63, 1, 7},    // row 0 is whole; row 1 is seven characters in
      {8000, 10, 47 + 48, 4, 0},       // header typed; cursor waits at the empty row 3
      {9000, 10 + 8 * 21, 47 + 16 * 7, 7, 21},  // four logo rows under way, the newest leads
      {9830, 10, 335, -1, 0},          // all typed: the cursor rests at row 18
      {12000, 10, 335, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Picture frame = bootScreenFrame(c.t);
    const Rect cursor{c.cursorLeft, c.cursorTop, c.cursorLeft + 10, c.cursorTop + 18};
    const PointerPosition p = pointerPosition(c.t);
    const Rect pointer{p.x, p.y, p.x + 22, p.y + 22};
    expectArea(frame, cursor, [](int, int) { return cursorOrange; });
    // Nothing orange just around the block.
    for (int y = cursor.top; y < cursor.bottom; ++y) {
      EXPECT_FALSE(near(frame.at(cursor.left - 1, y), cursorOrange, 8));
      EXPECT_FALSE(near(frame.at(cursor.right, y), cursorOrange, 8));
    }
    expectTypedRows(frame, c.t, {cursor, pointer});
    if (c.pendingRow >= 0) {
      const int left = 10 + 8 * c.pendingColumn;
      const int top = 47 + 16 * c.pendingRow;
      expectArea(frame, Rect{left, top, left + 8, top + 16},
                 [&](int x, int y) { return empty.at(x, y); }, 0, {cursor, pointer});
    }
  }
}

TEST_F(ScreenFrames, PointerRestsAtSixHundredTwoHundredForty) {
  for (int t : {10301, 13000}) {
    SCOPED_TRACE(t);
    const Picture frame = bootScreenFrame(t);
    // Opaque texels only: under the clear ones the logo rows may show.
    expectArea(frame, Rect{600, 240, 622, 262}, [&](int x, int y) {
      const Rgba texel = pointerPicture().at((x - 600) / 2, (y - 240) / 2);
      return texel.a == 255 ? modulate(texel, tint) : frame.at(x, y);
    });
  }
}

Rgba stripColour(const RasterPattern& pattern, int y) {
  for (int i = 0; i < pattern.count; ++i) {
    const RasterStrip& s = pattern.strips[i];
    if (y >= s.y && y < s.y + s.height) {
      // A channel lands on the nearest level, a tie on the even one.
      const auto level = [](float channel) { return static_cast<int>(std::nearbyint(channel * 255.0f)); };
      return Rgba{level(s.red), level(s.green), level(s.blue), 255};
    }
  }
  return Rgba{-100, -100, -100, 0};
}

// The desktop once every row is typed, composed layer by layer from the pictures: the strips of
// `pattern` (the plain blue without one), the tinted shell window, the glyphs, the pointer at
// rest and the cursor block resting at the start of row 18.
Rgba restingDesktop(int x, int y, const RasterPattern* pattern) {
  Rgba c = pattern ? stripColour(*pattern, y) : desktopBlue;
  if (y >= 20 && y < 380) c = over(modulate(shellPicture().at(x, y - 20), tint), c);
  const int row = (y - 47) / 16;
  const int column = (x - 10) / 8;
  if (x >= 10 && y >= 47 && row < 19 && column < static_cast<int>(std::strlen(bootTextLines[row]))) {
    c = over(modulate(glyphTexel(bootTextLines[row][column], (x - 10) % 8, (y - 47) % 16), tint), c);
  }
  if (Rect{600, 240, 622, 262}.contains(x, y)) {
    c = over(modulate(pointerPicture().at((x - 600) / 2, (y - 240) / 2), tint), c);
  }
  if (Rect{10, 335, 20, 353}.contains(x, y)) c = cursorOrange;
  return c;
}

TEST_F(ScreenFrames, StripsFlickerBehindTheWindowFromTheMusicStart) {
  const Picture before = bootScreenFrame(13699);
  expectArea(before, Rect{0, 0, 640, 480}, [](int x, int y) { return restingDesktop(x, y, nullptr); }, 0);
  for (int t : {13700, 14000, 20000}) {
    SCOPED_TRACE(t);
    const RasterPattern pattern = rasterPattern(t);
    const Picture frame = bootScreenFrame(t);
    expectArea(frame, Rect{0, 0, 640, 480}, [&](int x, int y) { return restingDesktop(x, y, &pattern); }, 0);
  }
}

// Red glyph texels of a typed exit line, and black between them.
void expectExitLine(const Picture& frame, const char* text, int top, int visible) {
  const int length = static_cast<int>(std::strlen(text));
  expectArea(frame, Rect{72, top, 72 + 8 * length, top + 16}, [&](int x, int y) {
    const int i = (x - 72) / 8;
    if (i >= visible) return black;
    return glyphTexel(text[i], (x - 72) % 8, y - top).a == 255 ? red : black;
  });
}

TEST_F(ScreenFrames, ExitScreenBlinksItsFrameWithTheDemoClock) {
  const Rgba green{0, 200, 0, 255};  // what the main scene left: it must vanish
  const Rect outer{20, 70, 620, 140};
  const Rect inner{26, 76, 610, 134};
  struct Case {
    int t;
    bool shown;
  };
  const Case cases[] = {{40000, false}, {40500, false}, {40501, true}, {40999, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Picture frame = exitScreenFrame(c.t, green);
    expectArea(frame, Rect{0, 0, 640, 480}, [&](int x, int y) {
      if (inner.contains(x, y)) return frame.at(x, y).r == 255 ? red : black;  // text, below
      return c.shown && outer.contains(x, y) ? red : black;
    });
    expectExitLine(frame, exitFailureLine, 90, 61);
    expectExitLine(frame, exitMeditationLine, 106, 60);
    EXPECT_EQ(cursorX, 552);
    EXPECT_EQ(cursorY, 106);
  }
}

TEST_F(ScreenFrames, ExitLinesStartAtEightyAndOneEightyFour) {
  const Picture frame = exitScreenFrame(40200, black);
  const auto firstRedColumn = [&](int top) {
    for (int x = 0; x < 640; ++x) {
      for (int y = top; y < top + 16; ++y) {
        if (near(frame.at(x, y), red, 1)) return x;
      }
    }
    return -1;
  };
  const int failure = firstRedColumn(90);
  const int meditation = firstRedColumn(106);
  EXPECT_GE(failure, 80);
  EXPECT_LT(failure, 88);
  EXPECT_GE(meditation, 184);
  EXPECT_LT(meditation, 192);
}

TEST_F(ScreenFrames, ExitLinesTypeFromTheStartOfTheRun) {
  const Picture frame = exitScreenFrame(100, black);
  expectExitLine(frame, exitFailureLine, 90, 34);
  expectExitLine(frame, exitMeditationLine, 106, 34);
}

// The boot screen as the whole frame chain draws it, read from its render texture.
Picture composedBootScreen(int32_t t, bool quit = false, int32_t quitMs = 0) {
  setTestFrameState(t, KickSync{0, 0}, quit, quitMs);
  EXPECT_TRUE(composeAllPassesAt(t));
  const TestImage image = readTexture(demoResources.bootScreenTexture, 640, 480);
  setTestFrameState(0, KickSync{0, 0}, false, 0);
  Picture picture;
  picture.width = 640;
  picture.height = 480;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const TestPixel p = image.at(x, y);
      for (int c : {p.r, p.g, p.b, p.a}) picture.rgba.push_back(static_cast<unsigned char>(c));
    }
  }
  return picture;
}

TEST_F(ScreenFrames, TheFrameChainDrawsTheSameBootScreen) {
  // The passes before it leave the state it relies on, so the picture is the one drawn alone.
  for (int t : {3000, 9000, 14000}) {
    SCOPED_TRACE(t);
    const Picture alone = bootScreenFrame(t);
    const Picture composed = composedBootScreen(t);
    expectArea(composed, Rect{0, 0, 640, 480}, [&](int x, int y) { return alone.at(x, y); }, 0);
  }
}

TEST_F(ScreenFrames, QuittingBeforeTheTypingLeavesTheCursorWhereTheExitLinesEnded) {
  // The exit screen types into the main scene first in the frame; the boot screen then draws the
  // block where those lines left it, offset by its own text block.
  const Picture frame = composedBootScreen(7100, true, 7000);
  expectArea(frame, Rect{562, 153, 572, 171}, [](int, int) { return cursorOrange; });
  EXPECT_FALSE(near(frame.at(15, 50), cursorOrange, 8));
}

}  // namespace
