#pragma once
// Reads the text score (song, instruments, phrases, patterns) into a Score.
#include <string>

#include "tools/songc/score.h"

// Parses SCORE_DIR/song.txt and the files it includes; throws std::runtime_error naming file and line.
Score parseScore(const std::string& scoreDir);
// Parses one cell token such as "C#4/@lead/v40/305"; throws std::runtime_error on a malformed token.
Cell parseCellToken(const std::string& token, std::string& instrumentName, int transpose);
// Parses a note name such as "C-4", "F#2"; returns 1..96, or 0 when it is not a note name.
int parseNoteName(const std::string& text);
