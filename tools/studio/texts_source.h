#pragma once
// The show's texts read from their C++ source (assets/texts.cpp) while the show runs: the string
// literals of each text's initializer, checked against the shapes the scenes draw.
#include <string>
#include <vector>

#include "assets/texts.h"

// Texts parsed from a source, in storage the scenes can be pointed at.
struct EditedTexts {
  std::vector<std::string> bootLines;  // bootTextLineCount
  std::vector<const char*> bootLinePointers;
  char title[18];
  char greetingPages[4][6][51];
  char exitFailure[62];
  char exitMeditation[61];
};

// Reads the texts from the source text of texts.cpp. False, with what is wrong in *error (the
// text's name and the rule it breaks), when a text is missing or does not fit the scenes.
bool parseTextsSource(const std::string& source, EditedTexts* texts, std::string* error);

// Points shownTexts at texts (which must outlive the pointing), or back at the compiled-in texts.
void showEditedTexts(EditedTexts& texts);
void showCompiledTexts();
