#pragma once
// Every text the demo shows, and the big font's advance table. Texts are NUL-terminated and use
// only the codes 32 to 127; a character's glyph index is its code minus 32.

inline constexpr int bootTextLineCount = 19;

// The typed lines of the boot screen: three header lines, an empty line, fourteen rows of text
// art of the name, and a closing empty line where the cursor comes to rest.
extern const char* const bootTextLines[bootTextLineCount];

// The 17-character title, drawn in capitals by the big font.
extern const char titleText[18];

// Four pages of six lines; each line is a 51-byte field holding a text of at most 50 characters.
extern const char greetingPages[4][6][51];

// Horizontal step in pixels after each big-font glyph, indexed by code minus 32.
extern const unsigned char glyphAdvance[96];

// The two red lines of the exit screen.
extern const char exitFailureLine[62];
extern const char exitMeditationLine[61];

// The texts the scenes draw: the ones above, unless a tool that takes up edited texts while the
// show runs points these at its own, of the same shapes.
struct ShownTexts {
  const char* const* bootLines;      // bootTextLineCount lines
  const char* title;                 // 17 characters
  const char (*greetingPages)[6][51];
  const char* exitFailure;
  const char* exitMeditation;
};
extern ShownTexts shownTexts;
