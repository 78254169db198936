// The arithmetic of the bitmap-font text and the exit screen, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/exit_screen.h"
#include "scenes/text.h"

namespace {

// The expected coordinates follow from the cell grid: atlasW / cellW cells to a row, so index 31
// of the 256-wide small font sits in column 31 of 32, giving s0 = 248 / 256 = 0.96875, while row 0
// of three spans t 0 to 16 / 48.
TEST(GlyphCell, PicksTheCellInCodeOrder) {
  struct Case {
    int index, atlasW, atlasH, cellW, cellH;
    double s0, t0, s1, t1;
  };
  const Case cases[] = {
      {0, 256, 48, 8, 16, 0.0, 0.0, 1.0 / 32, 1.0 / 3},
      {31, 256, 48, 8, 16, 0.96875, 0.0, 1.0, 1.0 / 3},
      {32, 256, 48, 8, 16, 0.0, 1.0 / 3, 1.0 / 32, 2.0 / 3},
      // The copyright sign in the small font's last cell.
      {95, 256, 48, 8, 16, 0.96875, 2.0 / 3, 1.0, 1.0},
      // The big font has 26 cells to a row, so index 26 starts its second row.
      {25, 468, 72, 18, 18, 450.0 / 468, 0.0, 1.0, 0.25},
      {26, 468, 72, 18, 18, 0.0, 0.25, 18.0 / 468, 0.5},
  };
  for (const Case& c : cases) {
    const GlyphCell cell = glyphCell(c.index, c.atlasW, c.atlasH, c.cellW, c.cellH);
    SCOPED_TRACE(c.index);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so divisions such as 450.0 / 468 need
    // not match bit for bit.
    EXPECT_DOUBLE_EQ(cell.s0, c.s0);
    EXPECT_DOUBLE_EQ(cell.t0, c.t0);
    EXPECT_DOUBLE_EQ(cell.s1, c.s1);
    EXPECT_DOUBLE_EQ(cell.t1, c.t1);
  }
}

// The expected counts fit one character at the start plus one per further 3 ms, capped at the
// length: 179 / 3 + 1 = 60 of 61, and at 180 all 61. The cursor lands 8 px per visible character
// right of x, on the same y.
TEST(TypedLine, TypesOneCharacterEveryThreeMillisecondsAndMovesTheCursor) {
  struct Case {
    const char* what;
    int x, y, length, startMs, nowMs;
    int visible;
    bool moves;
    int cursorX, cursorY;
  };
  const Case cases[] = {
      {"before start nothing shows, cursor kept", 0, 0, 5, 100, 99, 0, false, 0, 0},
      {"at start exactly the first character", 0, 0, 5, 100, 100, 1, true, 8, 0},
      {"two ms later still one", 0, 0, 5, 100, 102, 1, true, 8, 0},
      {"at start + 3 two characters", 0, 0, 5, 100, 103, 2, true, 16, 0},
      {"long after, the whole text", 10, 20, 5, 100, 100000, 5, true, 50, 20},
      {"61 characters one short at 179", 0, 0, 61, 0, 179, 60, true, 480, 0},
      {"61 characters whole at 180", 0, 0, 61, 0, 180, 61, true, 488, 0},
      {"empty text before its start", 0, 288, 0, 9820, 9819, 0, false, 0, 0},
      {"empty text from its start", 0, 288, 0, 9820, 9820, 0, true, 0, 288},
      // The exit screen's lines: 34 characters at 100 ms, and where they leave the cursor.
      {"exit failure line at 100", 72, 90, 61, 0, 100, 34, true, 72 + 8 * 34, 90},
      {"exit failure line whole", 72, 90, 61, 0, 5000, 61, true, 560, 90},
      {"exit meditation line whole", 72, 106, 60, 0, 5000, 60, true, 552, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TypedLine line = typedLine(c.x, c.y, c.length, c.startMs, c.nowMs);
    EXPECT_EQ(line.visible, c.visible);
    EXPECT_EQ(line.movesCursor, c.moves);
    // Before its start a line leaves the cursor alone, so cursorX and cursorY only matter when it
    // moves.
    if (c.moves) {
      EXPECT_EQ(line.cursorX, c.cursorX);
      EXPECT_EQ(line.cursorY, c.cursorY);
    }
  }
}

// The span from start to now, 4e9 ms, does not fit in a 32-bit int, yet the count must still cap
// at the length.
TEST(TypedLine, FarFutureClockDoesNotOverflow) {
  const TypedLine line = typedLine(0, 0, 3, -2000000000, 2000000000);
  EXPECT_EQ(line.visible, 3);
}

// Subtracting 112 from the centre column 320 of the 640-px frame gives 208.
TEST(Title, StartsAtTwoHundredEight) {
  // The advances of the title add up to 225; 225 / 2 truncates to 112.
  EXPECT_EQ(titleStartX(), 208);
}

// The cases fit pages that start at 36,200 ms and run 20,000 ms each, cycling through four:
// 221,200 ms is 185,000 ms in, which is 9 pages (page 1 after wrapping) plus 5,000 ms.
TEST(GreetingTime, CyclesFourPagesOfTwentySeconds) {
  struct Case {
    int elapsedMs;
    bool visible;
    int page, pageMs;
  };
  const Case cases[] = {
      {0, false, 0, 0},        {36199, false, 0, 0},    {36200, true, 0, 0},
      {56199, true, 0, 19999}, {56200, true, 1, 0},     {76200, true, 2, 0},
      {96200, true, 3, 0},     {116199, true, 3, 19999}, {116200, true, 0, 0},
      {196200 + 25000, true, 1, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    const GreetingTime when = greetingTime(c.elapsedMs);
    EXPECT_EQ(when.visible, c.visible);
    // While hidden, page and pageMs carry no meaning, so they are not compared.
    if (c.visible) {
      EXPECT_EQ(when.page, c.page);
      EXPECT_EQ(when.pageMs, c.pageMs);
    }
  }
}

// At its mark a letter is fully transparent and sits a whole radius of 30 px straight below its
// place.
TEST(GreetingLetter, FirstLetterStartsInvisibleThirtyPixelsBelow) {
  const GreetingLetter letter = greetingLetter(0, 24, 278, 0);
  EXPECT_EQ(letter.markMs, 0);
  EXPECT_EQ(letter.alpha, 0.0f);
  EXPECT_EQ(letter.dx, 0.0f);
  EXPECT_EQ(letter.dy, 30.0f);
  EXPECT_EQ(letter.x, 24);
  EXPECT_EQ(letter.y, 308);
}

// Alpha rises to 0.8 over 500 ms and falls back over the page's last 500 ms, so 1150 and 19750
// both read about 0.4. The radius shrinks from 30 to 0 between 1900 and 2600, so 2250 gives about
// 15.
TEST(GreetingLetter, TenthLetterFadesCirclesAndSettlesFromItsMark) {
  struct Case {
    int pageMs;
    float minAlpha, maxAlpha;
    float minRadius, maxRadius;
  };
  // Letter 10: mark 900, fade-in to 1400, full radius until 1900, at rest from 2600.
  const Case cases[] = {
      {0, 0.0f, 0.0f, 29.99f, 30.01f},     {900, 0.0f, 0.0f, 29.99f, 30.01f},
      {1150, 0.39f, 0.41f, 29.99f, 30.01f}, {1401, 0.8f, 0.8f, 29.99f, 30.01f},
      {1900, 0.8f, 0.8f, 29.99f, 30.01f},  {2250, 0.8f, 0.8f, 14.0f, 16.0f},
      {2601, 0.8f, 0.8f, 0.0f, 0.0f},      {19500, 0.8f, 0.8f, 0.0f, 0.0f},
      {19750, 0.39f, 0.41f, 0.0f, 0.0f},   {19999, 0.0f, 0.001f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageMs);
    const GreetingLetter letter = greetingLetter(10, 100, 300, c.pageMs);
    EXPECT_EQ(letter.markMs, 900);
    EXPECT_GE(letter.alpha, c.minAlpha);
    EXPECT_LE(letter.alpha, c.maxAlpha);
    // The offset from the letter's place is checked as a distance, whatever its direction on the
    // circle.
    const float radius = std::hypot(letter.dx, letter.dy);
    EXPECT_GE(radius, c.minRadius);
    EXPECT_LE(radius, c.maxRadius);
  }
  const GreetingLetter resting = greetingLetter(10, 100, 300, 2601);
  EXPECT_EQ(resting.x, 100);
  EXPECT_EQ(resting.y, 300);
}

TEST(GreetingLetter, PhaseRunsClockwiseFromBelowAndPositionsTruncateTowardZero) {
  // Letter 0 at 100 ms: phase 0.5 rad, so sin 0.5 right and cos 0.5 down of its place.
  const GreetingLetter a = greetingLetter(0, 24, 278, 100);
  EXPECT_NEAR(a.dx, 30.0 * std::sin(0.5), 1e-4);
  EXPECT_NEAR(a.dy, 30.0 * std::cos(0.5), 1e-4);
  // 30 sin 0.5 is about 14.38 and 30 cos 0.5 about 26.33, and both are cut to whole pixels.
  EXPECT_EQ(a.x, 24 + 14);
  EXPECT_EQ(a.y, 278 + 26);
  // Letter 10 at 1000 ms: phase 11 rad puts it almost 30 px left, at x -5.9997, drawn at -5.
  const GreetingLetter b = greetingLetter(10, 24, 278, 1000);
  EXPECT_LT(b.dx, -29.99f);
  // Truncation toward zero turns -5.9997 into -5 rather than the -6 a floor would give.
  EXPECT_EQ(b.x, -5);
  EXPECT_EQ(b.y, 278);
}

// The cases fit a frame that shows when elapsedMs % 1000 exceeds 500: 41777 leaves 777 and shows,
// while 41500 leaves exactly 500 and does not.
TEST(ExitFrame, ShowsInTheSecondHalfOfEachSecond) {
  struct Case {
    int elapsedMs;
    bool shown;
  };
  const Case cases[] = {{0, false},    {500, false},   {501, true},     {999, true},
                        {1000, false}, {1500, false},  {1501, true},    {40999, true},
                        {41000, false}, {41500, false}, {41777, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    EXPECT_EQ(exitFrameShown(c.elapsedMs), c.shown);
  }
}

}  // namespace
