#include "scenes/boot_screen.h"

#include <cmath>

#include "assets/texts.h"
#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/runtime_random.h"
#include "scenes/demo_state.h"
#include "scenes/text.h"
#include "scenes/timeline_curves.h"

namespace {

constexpr int bootRows = bootTextLineCount;
// When each row of bootTextLines starts to type: three header lines, a blank line, fourteen logo
// rows 80 ms apart and the blank line where the cursor comes to rest.
constexpr int bootRowStartMs[bootRows] = {7200, 7280, 7360, 7440, 8700, 8780, 8860,
                                          8940, 9020, 9100, 9180, 9260, 9340, 9420,
                                          9500, 9580, 9660, 9740, 9820};

constexpr int textBlockX = 10;
constexpr int textBlockY = 47;
constexpr int desktopMs = 7000;

void setTint() { glColor4f(211.0f / 255.0f, 239.0f / 255.0f, 244.0f / 255.0f, 1.0f); }

// A textured quad from (0, 0) to (width, height) with the image's top row at the top.
void drawImageQuad(int width, int height) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2i(0, 0);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2i(width, 0);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2i(width, height);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2i(0, height);
  glEnd();
}

// The shell window at (0, shellWindowTop), without its see-through inside: the whole quad once
// per band around the inside, each band cut out by the scissor, so every pixel drawn is the one
// the whole quad gives.
constexpr int shellWindowTop = 20;
void drawShellWindow() {
  const ImageRect& in = shellWindowInside;
  const ImageRect bands[] = {
      {0, 0, 640, in.top}, {0, in.bottom, 640, 360}, {0, in.top, in.left, in.bottom}, {in.right, in.top, 640, in.bottom}};
  glEnable(GL_SCISSOR_TEST);
  for (const ImageRect& b : bands) {
    // The scissor counts rows from the bottom of the 480-row target.
    glScissor(b.left, 480 - (shellWindowTop + b.bottom), b.right - b.left, b.bottom - b.top);
    drawImageQuad(640, 360);
  }
  glDisable(GL_SCISSOR_TEST);
}

// Types the rows with `type` (typedText, or typedTextCursor when the pass is left out), in the
// text block's coordinates: the caller has translated to the block, if it draws.
void typeBootRows(void (*type)(int, int, const char*, int)) {
  for (int row = 0; row < bootRows; ++row) type(0, 16 * row, shownTexts.bootLines[row], bootRowStartMs[row]);
}

}  // namespace

PointerPosition pointerPosition(int32_t t) {
  const float ft = static_cast<float>(t);
  const float r = smoothRamp(7300.0f, 10300.0f, ft);
  const float f = 1.0f - smoothRamp(9800.0f, 10300.0f, ft);
  const double x = r * 480.0 + 120.0 + std::sin(t * 0.003) * 10.0 * f;
  const double y = r * 210.0 + 30.0 + std::cos(t * 0.004) * 10.0 * f;
  return PointerPosition{static_cast<int>(x), static_cast<int>(y)};
}

int rasterModulus(int32_t t) {
  const int m = static_cast<int>(44.0f - 30.0f * smoothRamp(13700.0f, 17700.0f, static_cast<float>(t)));
  return m - m % 4;
}

RasterPattern rasterPattern(int32_t t) {
  RasterPattern pattern;
  pattern.count = 0;
  seedRuntimeRandom(static_cast<unsigned int>(t / 35));
  int y = 0;
  while (y < 480 && pattern.count < maxRasterStrips) {
    RasterStrip& strip = pattern.strips[pattern.count++];
    const int m = rasterModulus(t);
    strip.y = y;
    strip.height = drawRuntimeRandom() % m + 4;
    strip.blue = static_cast<float>((drawRuntimeRandom() % 256) / 255.0 * 0.9);
    strip.green = static_cast<float>((drawRuntimeRandom() % 256) / 255.0 * 0.9);
    strip.red = static_cast<float>((drawRuntimeRandom() % 256) / 255.0 * 0.9);
    y += strip.height;
  }
  return pattern;
}

int32_t rasterPatternTime(int32_t t, bool calm) {
  if (!calm || t < musicStartMs) return t;
  return t - (t - musicStartMs) % calmStripHoldMs;
}

void drawRasterBars() {
  const RasterPattern pattern = rasterPattern(rasterPatternTime(elapsedMs, calmShow));
  glBegin(GL_QUADS);
  for (int i = 0; i < pattern.count; ++i) {
    const RasterStrip& s = pattern.strips[i];
    glColor4f(s.red, s.green, s.blue, 1.0f);
    glVertex2i(0, s.y);
    glVertex2i(640, s.y);
    glVertex2i(640, s.y + s.height);
    glVertex2i(0, s.y + s.height);
  }
  glEnd();
}

void drawBootScreen() {
  const int32_t t = elapsedMs;
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  if (t >= musicStartMs) {
    // The strips are opaque: blended at alpha 1 they give exactly their own colour, so the blend
    // is left out for them.
    glDisable(GL_BLEND);
    drawRasterBars();
    glEnable(GL_BLEND);
  }

  // Shell window; its transparent inside lets the blue and the strips through.
  glLoadIdentity();
  setTint();
  glBindTexture(GL_TEXTURE_2D, demoResources.shellWindowTexture);
  glEnable(GL_TEXTURE_2D);
  glTranslatef(0.0f, static_cast<float>(shellWindowTop), 0.0f);
  drawShellWindow();

  glLoadIdentity();
  glTranslatef(static_cast<float>(textBlockX), static_cast<float>(textBlockY), 0.0f);
  setTint();
  typeBootRows(typedText);

  // The pointer lives in window coordinates, not the text block's, and keeps the tint.
  const PointerPosition pointer = pointerPosition(t);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, demoResources.pointerTexture);
  glEnable(GL_TEXTURE_2D);
  glTranslatef(static_cast<float>(pointer.x), static_cast<float>(pointer.y), 0.0f);
  drawImageQuad(22, 22);

  // The cursor block is two pixels wider and taller than a character cell and never blinks.
  glLoadIdentity();
  glTranslatef(static_cast<float>(textBlockX), static_cast<float>(textBlockY), 0.0f);
  glDisable(GL_TEXTURE_2D);
  glColor3f(1.0f, 128.0f / 255.0f, 0.0f);
  glTranslatef(static_cast<float>(cursorX), static_cast<float>(cursorY), 0.0f);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(10, 0);
  glVertex2i(10, 18);
  glVertex2i(0, 18);
  glEnd();

  if (t < desktopMs) {
    // Insert-disk phase: wipe the desktop and fade screen and picture up together.
    const float w = smoothRamp(2000.0f, 2200.0f, static_cast<float>(t));
    glClearColor(w, w, w, 1.0f);
    glColor3f(w, w, w);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, demoResources.diskHandTexture);
    glEnable(GL_TEXTURE_2D);
    glTranslatef(188.0f, 107.0f, 0.0f);
    drawImageQuad(264, 266);
  }
}

void leaveBootScreenStateOnly() { typeBootRows(typedTextCursor); }
