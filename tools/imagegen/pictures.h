#pragma once
// One writer per embedded picture; each writes its PNG file into `dir` and returns false if it
// cannot (a missing font, an unwritable file).
#include <string>

bool writeLogoPictures(const std::string& dir);  // logo.png and logo_glow.png
bool writeBigFont(const std::string& dir);
bool writeSmallFont(const std::string& dir);
bool writeGlint(const std::string& dir);
bool writeNameTile(const std::string& dir);
bool writePointer(const std::string& dir);
bool writeShellWindow(const std::string& dir);
bool writeDiskHand(const std::string& dir);
