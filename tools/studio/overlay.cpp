/*
 * Draws text lines in the small bitmap font on a translucent dark panel at the window's top left,
 * using fixed-function GL with a top-down 640x480 projection. The GL state it changes is saved
 * first and put back at the end: the attribute stack, both matrices, the current program and the
 * 2D texture binding.
 */
#include "tools/studio/overlay.h"

#include <algorithm>

#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "gfx/gl_entry_points.h"
#include "scenes/text.h"

namespace {
// The small font's atlas: 8x16 cells, 32 to a row, glyph index = code - 32.
constexpr int atlasWidth = 256;
constexpr int atlasHeight = 48;
constexpr int cellWidth = 8;
constexpr int cellHeight = 16;
// 79 cells, because 79 * 8 plus the 8 pixels of margin is exactly the 640-pixel width.
constexpr int columns = 640 / cellWidth - 1;
}  // namespace

void drawOverlay(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  GLint texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, 640.0, 480.0, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEntryPoints.glUseProgram(0);
  glViewport(0, 0, 640, 480);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // For example, a widest line of 100 characters is clipped to 79, giving 79 * 8 + 8 = 640 wide,
  // and three lines give 3 * 16 + 8 = 56 high.
  const int width = static_cast<int>(std::min<size_t>(widest, columns)) * cellWidth + 8;
  const int height = static_cast<int>(lines.size()) * cellHeight + 8;
  glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
  glRecti(0, 0, width, height);

  glColor4f(0.6f, 1.0f, 0.6f, 1.0f);
  int y = 4;
  for (const std::string& line : lines) {
    for (size_t i = 0; i < line.size() && i < static_cast<size_t>(columns); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      // Codes 32 to 127 index the atlas directly; any other byte, including 128 and up, is drawn
      // as '?'.
      const int glyph = c >= 32 && c < 128 ? c - 32 : '?' - 32;
      drawGlyph(glyph, 4 + static_cast<int>(i) * cellWidth, y, atlasWidth, atlasHeight, cellWidth, cellHeight, 1.0f,
                demoResources.smallFontTexture);
    }
    y += cellHeight;
  }

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glEntryPoints.glUseProgram(static_cast<GLuint>(program));
}
