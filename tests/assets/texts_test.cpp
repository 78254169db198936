// The embedded texts: exact lines where they are fixed, lengths and character sets where the
// words are ours.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <regex>
#include <string>

#include "assets/texts.h"

namespace {

// True when every character of text is in allowed; an empty text passes.
bool onlyFrom(const std::string& text, const std::string& allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

// Accepts codes 32 to 127 inclusive, so the 0x7f byte that the first boot line holds counts as
// printable, while any other control byte or high byte fails.
bool printable(const char* text) {
  for (const char* p = text; *p; ++p) {
    const int code = static_cast<unsigned char>(*p);
    if (code < 32 || code > 127) return false;
  }
  return true;
}

const std::string artCharacters = " _/\\:[]().";

TEST(BootText, FixedLinesAreExact) {
  // The literal is split because a hex escape takes every hex digit that follows it, so the digits
  // after \x7f would otherwise become part of the escape.
  EXPECT_STREQ(bootTextLines[0], "Copyright \x7f"
                                 "1987 Team Talvera, Inc.");
  EXPECT_EQ(std::strlen(bootTextLines[0]), 34u);
  EXPECT_EQ(bootTextLines[0][10], '\x7f');
  EXPECT_STREQ(bootTextLines[1], "All rights reserved.");
  EXPECT_STREQ(bootTextLines[2], "Release 1.3");
  EXPECT_STREQ(bootTextLines[3], "");
  EXPECT_STREQ(bootTextLines[18], "");
  for (int row = 0; row < bootTextLineCount; ++row) EXPECT_TRUE(printable(bootTextLines[row])) << row;
}

TEST(BootText, LogoRowsHaveTheirLengthsAndArtCharacters) {
  // These are rows 4 to 17 of bootTextLines; the bound of 616 at 8 per character allows at most 77
  // characters, the length of the longest rows.
  const std::size_t lengths[14] = {71, 72, 72, 72, 72, 76, 71, 70, 69, 77, 77, 51, 64, 23};
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i + 1);
    const std::string row = bootTextLines[4 + i];
    EXPECT_EQ(row.size(), lengths[i]);
    EXPECT_LE(row.size() * 8, 616u) << "ends left of x 626";
    // The first and thirteenth rows carry letters, so their characters are checked by the two
    // tests below.
    if (i == 0 || i == 12) continue;
    EXPECT_TRUE(onlyFrom(row, artCharacters)) << row;
  }
}

TEST(BootText, FirstLogoRowSpellsTheNameInSpacedLetters) {
  const std::string row = bootTextLines[4];
  std::string letters;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (!std::isalpha(static_cast<unsigned char>(row[i]))) {
      EXPECT_NE(artCharacters.find(row[i]), std::string::npos) << "at " << i;
      continue;
    }
    letters += static_cast<char>(std::tolower(static_cast<unsigned char>(row[i])));
    // Asserted before the neighbours are read, so a letter at either end stops the test instead of
    // indexing outside the row.
    ASSERT_GT(i, 0u);
    ASSERT_LT(i + 1, row.size());
    EXPECT_EQ(row[i - 1], ' ');
    EXPECT_EQ(row[i + 1], ' ');
  }
  EXPECT_EQ(letters, "talvera");
}

TEST(BootText, ThirteenthLogoRowEndsWithASignature) {
  const std::string row = bootTextLines[16];
  // The signature is whatever follows the last space and must be 2 to 8 alphanumerics; before it
  // there must be art characters only, and not all of them blanks.
  const std::size_t lastBlank = row.find_last_of(' ');
  ASSERT_NE(lastBlank, std::string::npos);
  const std::string signature = row.substr(lastBlank + 1);
  EXPECT_GE(signature.size(), 2u);
  EXPECT_LE(signature.size(), 8u);
  for (char c : signature) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << signature;
  EXPECT_TRUE(onlyFrom(row.substr(0, lastBlank), artCharacters));
  EXPECT_NE(row.substr(0, lastBlank).find_first_not_of(' '), std::string::npos) << "art before the signature";
}

TEST(TitleText, IsSeventeenCharactersCentredByTheirAdvances) {
  EXPECT_STREQ(titleText, "orvandel skyline?");
  int sum = 0;
  // glyphAdvance starts at code 32, hence the offset.
  for (int i = 0; i < 17; ++i) sum += glyphAdvance[titleText[i] - 32];
  EXPECT_EQ(sum, 225);
}

TEST(GlyphAdvance, NarrowGlyphsStepLessAndEveryOtherStepsFourteen) {
  struct Narrow {
    char code;
    int advance;
  };
  const Narrow narrow[] = {{' ', 6}, {'!', 4}, {'\'', 4}, {'-', 9}, {'.', 4}, {'1', 5},
                           {':', 4}, {'I', 4}, {'i', 9},  {'~', 0}, {'\x7f', 0}};
  // Every code from 32 to 127 is checked, and expected stays 14 unless the code appears in narrow,
  // so a change to any entry fails.
  for (int code = 32; code < 128; ++code) {
    int expected = 14;
    for (const Narrow& n : narrow) {
      if (n.code == code) expected = n.advance;
    }
    EXPECT_EQ(glyphAdvance[code - 32], expected) << "code " << code;
  }
}

TEST(GreetingPages, LinesHaveTheirLengthsCharactersAndZeroPadding) {
  const int lengths[4][6] = {
      {23, 29, 0, 0, 23, 21}, {28, 31, 0, 27, 29, 16}, {10, 0, 30, 28, 31, 28}, {22, 0, 43, 37, 45, 40}};
  for (int page = 0; page < 4; ++page) {
    for (int line = 0; line < 6; ++line) {
      SCOPED_TRACE(testing::Message() << "page " << page << " line " << line);
      const char* field = greetingPages[page][line];
      // Each field is read as up to 51 bytes: strnlen stops there if no terminator comes first,
      // and every byte after the text must be zero.
      const std::size_t length = strnlen(field, 51);
      EXPECT_EQ(length, static_cast<std::size_t>(lengths[page][line]));
      for (std::size_t i = length; i < 51; ++i) ASSERT_EQ(field[i], 0);
      // Converting to std::string stops at the first zero byte, so only the text itself is checked
      // against the character set.
      EXPECT_TRUE(onlyFrom(field, "abcdefghijklmnopqrstuvwxyz0123456789 !&-./:")) << field;
    }
  }
}

TEST(GreetingPages, PagesHaveTheirForms) {
  // Page 0: a letter-spaced heading and a dated last line.
  const std::string heading = greetingPages[0][0];
  // Single spaces separate letters and triple spaces separate words; the next check requires at
  // least one word break.
  EXPECT_TRUE(std::regex_match(heading, std::regex("[a-z0-9!&.](( [a-z0-9!&.])|(   [a-z0-9!&.]))*"))) << heading;
  EXPECT_NE(heading.find("   "), std::string::npos);
  // The last line must end in a run of exactly four digits, either at its start or after a
  // non-digit.
  EXPECT_TRUE(std::regex_search(std::string(greetingPages[0][5]), std::regex("(^|[^0-9])[0-9]{4}$")));
  // Page 1: five lines of message around one empty line.
  for (int line : {0, 1, 3, 4, 5}) EXPECT_GT(std::strlen(greetingPages[1][line]), 0u);
  // Page 2: a heading, then names separated by " - ".
  for (int line = 2; line < 6; ++line) {
    EXPECT_NE(std::string(greetingPages[2][line]).find(" - "), std::string::npos) << greetingPages[2][line];
  }
  // Page 3: credits as role, colon, leader dots, one or two names joined by "/".
  const std::regex credit("[a-z&! ]+:\\.{2,} ?[a-z0-9!& -]+( ?/ ?[a-z0-9!& -]+)?");
  for (int line = 2; line < 6; ++line) {
    EXPECT_TRUE(std::regex_match(std::string(greetingPages[3][line]), credit)) << greetingPages[3][line];
  }
}

TEST(ExitScreenText, LinesAreExact) {
  EXPECT_STREQ(exitFailureLine, " Software Failure.       Press left mouse button to continue.");
  EXPECT_EQ(std::strlen(exitFailureLine), 61u);
  EXPECT_STREQ(exitMeditationLine, "              Guru Meditation #0100000C.00FE800             ");
  EXPECT_EQ(std::strlen(exitMeditationLine), 60u);
}

}  // namespace
