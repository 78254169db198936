/*
 * Draws the demo's text from two bitmap-font atlases with immediate-mode OpenGL: typed lines in
 * the small font, and the centred title and the drifting greeting pages in the big one. Each
 * public function maps characters to atlas cells and works out each letter's position and opacity
 * from elapsedMs. It then draws one textured quad per letter through a GlyphRun. The run enables
 * texturing and blending and binds the atlas only for its first glyph, and disables texturing when
 * it ends. typedText also records in cursorX and cursorY where its visible text ends.
 */
#include <cmath>
#include <cstring>

#include "assets/texts.h"
#include "gfx/demo_resources.h"
#include "scenes/demo_state.h"
#include "tools/reference/reference_composer.h"
#include "tools/reference/reference_passes.h"

namespace reference {

// Left where the last started typedText call ended its visible text; a line whose start time is
// still ahead leaves them unchanged.
int32_t cursorX = 0;
int32_t cursorY = 0;

namespace {

// The small font: 8x16 cells, 32 to a row, fixed 8 px advance.
constexpr int smallAtlasWidth = 256;
constexpr int smallAtlasHeight = 48;
constexpr int smallCellWidth = 8;
constexpr int smallCellHeight = 16;
// The big font: 18x18 cells, 26 to a row, advance from glyphAdvance.
constexpr int bigAtlasWidth = 468;
constexpr int bigAtlasHeight = 72;
constexpr int bigCellSize = 18;

// titleText is read for exactly this many characters, and each greeting line is read for at most
// greetingFieldSize characters, whether or not a terminator comes first.
constexpr int titleLength = 17;
constexpr int greetingLines = 6;
constexpr int greetingFieldSize = 51;

struct GlyphCell {
  double s0, t0, s1, t1;
};

// Texture coordinates of one cell, row-major from the atlas's top-left. Small-font index 33, for
// example, has 32 cells per row, so it sits at row 1, column 1: s 0.03125 to 0.0625 and t 0.333 to
// 0.667.
GlyphCell glyphCell(int glyphIndex, int atlasWidth, int atlasHeight, int cellWidth, int cellHeight) {
  const int cellsPerRow = atlasWidth / cellWidth;
  const int row = glyphIndex / cellsPerRow;
  const int column = glyphIndex % cellsPerRow;
  GlyphCell cell;
  cell.s0 = static_cast<double>(column) * cellWidth / atlasWidth;
  cell.t0 = static_cast<double>(row) * cellHeight / atlasHeight;
  cell.s1 = cell.s0 + static_cast<double>(cellWidth) / atlasWidth;
  cell.t1 = cell.t0 + static_cast<double>(cellHeight) / atlasHeight;
  return cell;
}

struct TypedLine {
  int visible;
  bool movesCursor;
  int cursorX, cursorY;
};

// Reveals one character every 3 ms, with the first one due at startMs itself. With start 1000 and
// now 1010, due is 10 / 3 + 1 = 4, so four characters show and the cursor sits 32 px right of x.
// Empty text puts the cursor at x.
TypedLine typedLine(int x, int y, int length, int startMs, int nowMs) {
  TypedLine line{0, false, 0, 0};
  if (startMs > nowMs) return line;
  line.movesCursor = true;
  line.cursorY = y;
  if (length == 0) {
    line.cursorX = x;
    return line;
  }
  const long long due = (static_cast<long long>(nowMs) - startMs) / 3 + 1;
  line.visible = due < length ? static_cast<int>(due) : length;
  line.cursorX = x + 8 * line.visible;
  return line;
}

struct GreetingTime {
  bool visible;
  int page;
  int pageMs;
};

// Pages start at 36200 ms, last 20 s each and cycle through four. At t = 81200, u is 45000, so
// page 2 is shown and it is 5000 ms into that page.
GreetingTime greetingTime(int32_t t) {
  if (t < 36200) return GreetingTime{false, 0, 0};
  const int u = t - 36200;
  return GreetingTime{true, ((u % 80000) / 20000) % 4, u % 20000};
}

struct GreetingLetter {
  int markMs;
  float alpha;
  float dx, dy;
  int x, y;
};

// Letter n fades in over 500 ms from 90n ms into the page, and all letters fade out over the
// page's last 500 ms, peaking at alpha 0.8. Until then each letter circles its rest point at
// radius 30, and the circle shrinks to nothing between markMs + 1000 and + 1700. Letter 10, for
// example, fades in from 900 to 1400 ms and settles by 2600 ms.
GreetingLetter greetingLetter(int n, int restX, int restY, int pageMs) {
  GreetingLetter letter;
  letter.markMs = 90 * n;
  const float m = static_cast<float>(letter.markMs);
  const float t = static_cast<float>(pageMs);
  const float fadeIn = smoothRamp(m, static_cast<float>(letter.markMs + 500), t);
  const float fadeOut = smoothRamp(19500.0f, 20000.0f, t);
  const float shown = fadeIn * (1.0f - fadeOut);
  letter.alpha = static_cast<float>(0.8 * shown);
  const float settle = 1.0f - smoothRamp(static_cast<float>(letter.markMs + 1000),
                                         static_cast<float>(letter.markMs + 1700), t);
  const float phase = static_cast<float>(0.6 * n + 0.005 * pageMs);
  letter.dx = static_cast<float>(std::sin(static_cast<double>(phase)) * 30.0 * settle);
  letter.dy = static_cast<float>(std::cos(static_cast<double>(phase)) * 30.0 * settle);
  letter.x = static_cast<int>(static_cast<float>(restX) + letter.dx);
  letter.y = static_cast<int>(static_cast<float>(restY) + letter.dy);
  return letter;
}

// Glyphs of one atlas drawn back to back share a single enable and bind, so the driver can batch
// their quads instead of flushing at every toggle.
struct GlyphRun {
  GLuint texture;
  bool open;  // texturing and blending enabled and the atlas bound by the first glyph
};

// scale only enlarges the quad; the texture coordinates always span exactly one cell.
void drawRunGlyph(GlyphRun& run, int glyphIndex, int x, int y, int atlasWidth, int atlasHeight,
                  int cellWidth, int cellHeight, float scale) {
  const GlyphCell cell = glyphCell(glyphIndex, atlasWidth, atlasHeight, cellWidth, cellHeight);
  const float left = static_cast<float>(x);
  const float top = static_cast<float>(y);
  const float right = left + cellWidth * scale;
  const float bottom = top + cellHeight * scale;
  if (!run.open) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, run.texture);
    run.open = true;
  }
  glBegin(GL_QUADS);
  glTexCoord2d(cell.s0, cell.t0);
  glVertex2f(left, top);
  glTexCoord2d(cell.s1, cell.t0);
  glVertex2f(right, top);
  glTexCoord2d(cell.s1, cell.t1);
  glVertex2f(right, bottom);
  glTexCoord2d(cell.s0, cell.t1);
  glVertex2f(left, bottom);
  glEnd();
}

// A run that drew nothing leaves the state untouched.
void endGlyphRun(const GlyphRun& run) {
  if (run.open) glDisable(GL_TEXTURE_2D);
}

// The atlases begin at the space character, code 32.
int glyphIndexOf(char c) { return static_cast<unsigned char>(c) - 32; }

int advanceOf(char c) { return glyphAdvance[glyphIndexOf(c)]; }

// Centres the title on x = 320 by its summed advances; a total of 300 starts it at 170.
int titleStartX() {
  int sum = 0;
  for (int i = 0; i < titleLength; ++i) sum += advanceOf(titleText[i]);
  return 320 - sum / 2;
}

void drawBigGlyph(GlyphRun& run, char c, int x, int y) {
  drawRunGlyph(run, glyphIndexOf(c), x, y, bigAtlasWidth, bigAtlasHeight, bigCellSize, bigCellSize, 1.0f);
}

void drawGreetingPage(int page, int pageMs) {
  // n runs on across lines, so the 90 ms stagger continues from one line into the next.
  int n = 0;
  GlyphRun run{demoResources.bigFontTexture, false};
  for (int l = 0; l < greetingLines; ++l) {
    const char* line = greetingPages[page][l];
    const int lineY = 278 + 16 * l;
    int x = 24;
    // Bounded by the field as well, so a line that filled all of it could not run into the next.
    for (int i = 0; i < greetingFieldSize && line[i] != '\0'; ++i) {
      const GreetingLetter letter = greetingLetter(n, x, lineY, pageMs);
      glColor4f(211.0f / 255.0f, 239.0f / 255.0f, 244.0f / 255.0f, letter.alpha);
      drawBigGlyph(run, line[i], letter.x, letter.y);
      // Advances from the letter's rest position, not its displaced one, so the drift never
      // disturbs the spacing.
      x += advanceOf(line[i]);
      ++n;
    }
  }
  endGlyphRun(run);
}

}  // namespace

void typedText(int x, int y, const char* text, int startMs) {
  const TypedLine line = typedLine(x, y, static_cast<int>(std::strlen(text)), startMs, elapsedMs);
  GlyphRun run{demoResources.smallFontTexture, false};
  for (int i = 0; i < line.visible; ++i) {
    // The small font has a fixed advance, so letter i sits 8i px right of x.
    drawRunGlyph(run, glyphIndexOf(text[i]), x + smallCellWidth * i, y, smallAtlasWidth, smallAtlasHeight,
                 smallCellWidth, smallCellHeight, 1.0f);
  }
  endGlyphRun(run);
  if (line.movesCursor) {
    cursorX = line.cursorX;
    cursorY = line.cursorY;
  }
}

void drawTitle() {
  int x = titleStartX();
  GlyphRun run{demoResources.bigFontTexture, false};
  for (int i = 0; i < titleLength; ++i) {
    drawBigGlyph(run, titleText[i], x, 240);
    x += advanceOf(titleText[i]);
  }
  endGlyphRun(run);
}

void drawGreetingPages() {
  // Blending is switched on even when no page is visible yet.
  glEnable(GL_BLEND);
  const GreetingTime when = greetingTime(elapsedMs);
  if (when.visible) drawGreetingPage(when.page, when.pageMs);
}

}  // namespace reference
