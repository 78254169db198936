/*
 * Parses the demo's texts.cpp with parseTextsSource and compares the result byte for byte with the
 * arrays the compiler built from the same file. It then edits the source text to check each
 * refusal message. showEditedTexts and showCompiledTexts switch the global shownTexts between the
 * parsed copy and the compiled arrays.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "assets/texts.h"
#include "tools/studio/texts_source.h"

namespace {
std::string textsSource() {
  std::ifstream in(DEMO_SOURCE_DIR "/assets/texts.cpp", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Edits only the first match. A missing pattern fails the test, but ASSERT_NE returns only from
// this helper, so the caller goes on with the unedited text.
void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}
}  // namespace

// Read from the source, the texts are those the compiler made of it: escapes, split literals
// and the shapes of the fields included.
TEST(StudioTexts, TheSourceGivesTheCompiledTexts) {
  EditedTexts texts;
  std::string error;
  ASSERT_TRUE(parseTextsSource(textsSource(), &texts, &error)) << error;
  for (int row = 0; row < bootTextLineCount; ++row) EXPECT_EQ(texts.bootLines[row], bootTextLines[row]) << row;
  // Lengths include the terminating zero: 18 bytes for the 17-character title, and 62 to match the
  // declared exitFailureLine[62].
  EXPECT_EQ(std::string(texts.title, 18), std::string(titleText, 18));
  EXPECT_EQ(std::string(&texts.greetingPages[0][0][0], sizeof greetingPages),
            std::string(&greetingPages[0][0][0], sizeof greetingPages));
  EXPECT_EQ(std::string(texts.exitFailure, 62), std::string(exitFailureLine, 62));
  EXPECT_EQ(std::string(texts.exitMeditation, 61), std::string(exitMeditationLine, 61));

  showEditedTexts(texts);
  EXPECT_STREQ(shownTexts.bootLines[0], bootTextLines[0]);
  EXPECT_STREQ(shownTexts.greetingPages[3][5], greetingPages[3][5]);
  showCompiledTexts();
  // EXPECT_EQ on two char pointers compares addresses, so this proves the title points at
  // titleText itself, not at a copy.
  EXPECT_EQ(shownTexts.title, titleText);
}

TEST(StudioTexts, TextsThatDoNotFitTheScenesAreRefused) {
  struct Case {
    const char* from;
    const char* to;
    const char* error;
  };
  const Case cases[] = {
      {"\"orvandel skyline?\"", "\"orvandel skyline\"", "titleText must have exactly 17 characters, not 16"},
      {"\"sleep well. bye!\"", "\"sleep well. bye! sleep well. bye! sleep well. bye! x\"", "at most 50"},
      {"\"sleep well. bye!\",", "", "greetingPages must have 24 texts, not 23"},
      {"\"Release 1.3\"", "\"Release \\t1.3\"", "without a glyph"},
      {"\"Release 1.3\"", "release", "only string literals"},
      {"const char exitFailureLine[62]", "const char exitLine[62]", "exitFailureLine is not defined"},
      {"\"All rights reserved.\"", "\"All rights reserved.", "not closed"},
  };
  for (const Case& c : cases) {
    std::string source = textsSource();
    replaceOnce(source, c.from, c.to);
    EditedTexts texts;
    std::string error;
    EXPECT_FALSE(parseTextsSource(source, &texts, &error)) << c.to;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string title = textsSource();
  // A same-length title with a double space is accepted: 7 letters, 2 spaces and 8 characters make
  // 17.
  replaceOnce(title, "\"orvandel skyline?\"", "\"harbour  lights!!\"");
  EditedTexts texts;
  std::string error;
  ASSERT_TRUE(parseTextsSource(title, &texts, &error)) << error;
  EXPECT_STREQ(texts.title, "harbour  lights!!");
}
