/*
 * Reads the scenes' texts straight from the source of the texts file without compiling it. Each
 * array's initializer is found by name, its string literals are unescaped as C++ reads them, and
 * adjacent literals are joined into one entry. The entries are then checked against fixed counts
 * and lengths. parseTextsSource fills an EditedTexts only when every array passes. showEditedTexts
 * points shownTexts at that result, and showCompiledTexts points it back at the built-in arrays.
 */
#include "tools/studio/texts_source.h"

#include <cctype>
#include <cstring>
#include <regex>

namespace {
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The escapes the texts use, as C++ reads them: a hex escape takes every hex digit after it.
bool readEscape(const std::string& s, size_t* i, std::string* out) {
  // *i starts at the character after the backslash. On success it is left just past the whole
  // escape.
  const char c = s[*i];
  ++*i;
  switch (c) {
    case 'n': *out += '\n'; return true;
    case 't': *out += '\t'; return true;
    case '\\': case '"': case '\'': case '?': *out += c; return true;
    case 'x': {
      unsigned value = 0;
      size_t digits = 0;
      while (*i < s.size() && isHex(s[*i])) {
        value = value * 16 + static_cast<unsigned>(std::stoi(std::string(1, s[*i]), nullptr, 16));
        ++*i;
        ++digits;
      }
      // "\x" with no digits fails, and so does a value above one byte, such as three digits giving
      // 498.
      if (digits == 0 || value > 255) return false;
      *out += static_cast<char>(value);
      return true;
    }
    default:
      // An octal escape takes at most three digits in all. "\0" gives a zero byte, while "\777" is
      // 511 and fails.
      if (c >= '0' && c <= '7') {
        unsigned value = static_cast<unsigned>(c - '0');
        for (int n = 0; n < 2 && *i < s.size() && s[*i] >= '0' && s[*i] <= '7'; ++n, ++*i) value = value * 8 + (s[*i] - '0');
        if (value > 255) return false;
        *out += static_cast<char>(value);
        return true;
      }
      return false;
  }
}

// The entries of the initializer of `name`: each entry is its adjacent string literals joined;
// braces, brackets and comments between entries are passed over.
bool initializerEntries(const std::string& source, const std::string& name, std::vector<std::string>* entries,
                        std::string* error) {
  std::smatch match;
  // Matches the name followed by any array dimensions and then '='. The scan starts right after
  // the match.
  if (!std::regex_search(source, match, std::regex("\\b" + name + "\\s*(\\[[^\\]]*\\]\\s*)*=")) ) {
    *error = name + " is not defined";
    return false;
  }
  size_t i = static_cast<size_t>(match.position(0) + match.length(0));
  std::string entry;
  bool inEntry = false;
  for (; i < source.size(); ++i) {
    const char c = source[i];
    // A ';' inside a literal or a comment never reaches this test, because those branches consume
    // it.
    if (c == ';') break;
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      // i is left on the newline, and the loop's increment steps past it.
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (c == '"') {
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\n') break;
        if (source[i] != '\\') {
          entry += source[i];
        } else {
          ++i;
          if (i >= source.size() || !readEscape(source, &i, &entry)) {
            *error = name + ": an escape that is not understood";
            return false;
          }
          // readEscape leaves i past the escape, so this step back offsets the loop's ++i.
          --i;
        }
      }
      if (i >= source.size() || source[i] != '"') {
        *error = name + ": a string is not closed";
        return false;
      }
      // Literals that meet before a comma are appended to the same entry.
      inEntry = true;
    } else if (c == ',') {
      // A comma with no literal before it, as in a trailing "\"a\", }", adds no entry.
      if (inEntry) entries->push_back(entry);
      entry.clear();
      inEntry = false;
    } else if (!std::isspace(static_cast<unsigned char>(c)) && !std::strchr("{}()", c)) {
      *error = name + ": only string literals are taken up here (found '" + std::string(1, c) + "')";
      return false;
    }
  }
  if (inEntry) entries->push_back(entry);
  return true;
}

// Every character must have a glyph: codes 32 to 127.
bool drawable(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 127) return false;
  return true;
}

bool checkEntries(const std::string& name, const std::vector<std::string>& entries, size_t count, size_t longest,
                  bool exact, std::string* error) {
  if (entries.size() != count) {
    *error = name + " must have " + std::to_string(count) + (count == 1 ? " text" : " texts") + ", not " +
             std::to_string(entries.size());
    return false;
  }
  for (size_t n = 0; n < entries.size(); ++n) {
    const std::string where = count == 1 ? name : name + " text " + std::to_string(n + 1);
    if (!drawable(entries[n])) {
      *error = where + " has a character without a glyph (codes 32 to 127 only)";
      return false;
    }
    // A title of 16 characters, where exactly 17 are required, fails with "must have exactly 17
    // characters, not 16".
    if (exact ? entries[n].size() != longest : entries[n].size() > longest) {
      *error = where + " must have " + (exact ? "exactly " : "at most ") + std::to_string(longest) +
               " characters, not " + std::to_string(entries[n].size());
      return false;
    }
  }
  return true;
}

void copyInto(char* field, size_t size, const std::string& text) {
  // The field is zeroed first, so a shorter text ends in zero bytes. The copy has no bound of its
  // own, so size must be at least the text's length.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
}
}  // namespace

// The arrays are read and checked in order, and the first failure's message is left in *error.
// Nothing is written to *texts unless every check passes.
bool parseTextsSource(const std::string& source, EditedTexts* texts, std::string* error) {
  std::vector<std::string> boot, title, greetings, failure, meditation;
  if (!initializerEntries(source, "bootTextLines", &boot, error) ||
      !checkEntries("bootTextLines", boot, bootTextLineCount, 200, false, error) ||
      !initializerEntries(source, "titleText", &title, error) || !checkEntries("titleText", title, 1, 17, true, error) ||
      !initializerEntries(source, "greetingPages", &greetings, error) ||
      !checkEntries("greetingPages", greetings, 24, 50, false, error) ||
      !initializerEntries(source, "exitFailureLine", &failure, error) ||
      !checkEntries("exitFailureLine", failure, 1, 61, false, error) ||
      !initializerEntries(source, "exitMeditationLine", &meditation, error) ||
      !checkEntries("exitMeditationLine", meditation, 1, 60, false, error)) {
    return false;
  }
  texts->bootLines = boot;
  copyInto(texts->title, sizeof texts->title, title[0]);
  // The 24 greetings fill pages of 6; for example, entry 13 goes to page 2, slot 1.
  for (size_t n = 0; n < greetings.size(); ++n)
    copyInto(texts->greetingPages[n / 6][n % 6], sizeof texts->greetingPages[0][0], greetings[n]);
  copyInto(texts->exitFailure, sizeof texts->exitFailure, failure[0]);
  copyInto(texts->exitMeditation, sizeof texts->exitMeditation, meditation[0]);
  return true;
}

void showEditedTexts(EditedTexts& texts) {
  texts.bootLinePointers.clear();
  // The pointers refer to the strings inside texts.bootLines, so texts must stay alive and
  // unchanged while shownTexts uses them.
  for (const std::string& line : texts.bootLines) texts.bootLinePointers.push_back(line.c_str());
  shownTexts = ShownTexts{texts.bootLinePointers.data(), texts.title, texts.greetingPages, texts.exitFailure,
                          texts.exitMeditation};
}

void showCompiledTexts() {
  shownTexts = ShownTexts{bootTextLines, titleText, greetingPages, exitFailureLine, exitMeditationLine};
}
