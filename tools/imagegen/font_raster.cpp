/*
 * Rasterises single characters with FreeType into coverage bitmaps. openFont keeps a library and a
 * face as untyped pointers in a FontFace, and closeFont releases them; the renderers need an open
 * face. Both renderers share one routine that sizes the face and sets a squeeze-then-rotate
 * transform. It then loads the outline, optionally thickens it, renders it anti-aliased and copies
 * out the bitmap.
 */
#include "tools/imagegen/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

bool openFont(const std::string& path, FontFace& font) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  // If the face cannot be opened, the library made above is released here, so a false return
  // leaves nothing to close.
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return false;
  }
  font.library = library;
  font.face = face;
  return true;
}

void closeFont(FontFace& font) {
  if (font.face) FT_Done_Face(static_cast<FT_Face>(font.face));
  if (font.library) FT_Done_FreeType(static_cast<FT_Library>(font.library));
  font = FontFace{};
}

namespace {

GlyphImage render(FontFace& font, unsigned codepoint, float emPixels, float scaleX, float angle, float embolden,
                  FT_Int32 loadFlags) {
  FT_Face face = static_cast<FT_Face>(font.face);
  GlyphImage image;
  // The size is given in 26.6 fixed point at 72 dpi, which makes points equal pixels: emPixels 15
  // becomes 960.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);
  const double c = std::cos(angle), s = std::sin(angle);
  auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536)); };
  // The 16.16 matrix applies the horizontal scale first and then the rotation; angle 0 with scaleX
  // 0.56 gives xx 36700 and yy 65536.
  FT_Matrix matrix{fixed(c * scaleX), fixed(-s), fixed(s * scaleX), fixed(c)};
  FT_Set_Transform(face, &matrix, nullptr);
  if (FT_Load_Char(face, codepoint, loadFlags) != 0) return image;
  const FT_GlyphSlot slot = face->glyph;
  if (embolden > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(std::lround(embolden * 64)));
    // The advance grows by the same 26.6 amount, so a thickened glyph does not crowd the next one.
    slot->advance.x += static_cast<FT_Pos>(std::lround(embolden * 64));
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return image;
  image.width = static_cast<int>(slot->bitmap.width);
  image.height = static_cast<int>(slot->bitmap.rows);
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.advance = static_cast<float>(slot->advance.x) / 64.0f;
  image.coverage.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.coverage[static_cast<std::size_t>(y) * image.width + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    }
  }
  return image;
}

}  // namespace

GlyphImage renderGlyph(FontFace& font, unsigned codepoint, float emPixels, float scaleX, float angle,
                       float embolden) {
  return render(font, codepoint, emPixels, scaleX, angle, embolden, FT_LOAD_NO_HINTING);
}

GlyphImage renderGridGlyph(FontFace& font, unsigned codepoint, float emPixels, float scaleX) {
  return render(font, codepoint, emPixels, scaleX, 0.0f, 0.0f, FT_LOAD_TARGET_LIGHT);
}
