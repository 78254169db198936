#include <cstring>

#include "assets/texts.h"
#include "gfx/demo_resources.h"
#include "scenes/demo_state.h"
#include "scenes/text.h"
#include "tools/literal/literal_frame.h"
#include "tools/literal/literal_passes.h"

namespace literal {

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

constexpr int titleLength = 17;
constexpr int greetingLines = 6;
constexpr int greetingFieldSize = 51;

// Glyphs of one atlas drawn back to back share a single enable and bind, so the driver can batch
// their quads instead of flushing at every toggle.
struct GlyphRun {
  GLuint texture;
  bool open;  // texturing and blending enabled and the atlas bound by the first glyph
};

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

int glyphIndexOf(char c) { return static_cast<unsigned char>(c) - 32; }

int advanceOf(char c) { return glyphAdvance[glyphIndexOf(c)]; }

void drawBigGlyph(GlyphRun& run, char c, int x, int y) {
  drawRunGlyph(run, glyphIndexOf(c), x, y, bigAtlasWidth, bigAtlasHeight, bigCellSize, bigCellSize, 1.0f);
}

void drawGreetingPage(int page, int pageMs) {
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
  glEnable(GL_BLEND);
  const GreetingTime when = greetingTime(elapsedMs);
  if (when.visible) drawGreetingPage(when.page, when.pageMs);
}

}  // namespace literal
