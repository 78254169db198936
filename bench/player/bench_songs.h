#pragma once
// The songs a player bench measures, shared by bench-player and bench-seek.
#include <string>
#include <vector>

// The songs named on the command line, else the .xm files of `folder` (the real songs the playback
// tests fetch), sorted; says so on standard error, under the bench's `name`, when there are none.
std::vector<std::string> benchSongs(const char* name, int argc, char** argv, const char* folder);

// The whole file at `path`; empty when it cannot be read.
std::vector<unsigned char> readSongFile(const std::string& path);
