#pragma once
// Changed sources taken into the running show: shader programs built again, pictures made into
// textures again, the score compiled again into the song image the player loads. Whatever fails
// leaves the last good version in place and says why.
#include <string>
#include <sys/types.h>
#include <vector>

#include "tools/studio/source_kinds.h"
#include "tools/studio/texts_source.h"

struct LiveSources {
  std::string root;       // the source tree
  std::string songc;      // the score compiler
  std::string workDir;    // private folder for the compiler's output
  pid_t compiler;         // the running compile, 0 when none
  bool recompileAfter;    // the score changed again while it compiled
  std::vector<unsigned char> songImage;  // the last good compiled song, empty for the embedded one
  EditedTexts texts;      // the last good edited texts, once texts.cpp has been taken up
  std::string message;    // the latest message, for the overlay
};

// Nothing taken up yet; makes the private output folder.
bool startLiveSources(LiveSources& live, const std::string& root, const std::string& songc);
void finishLiveSources(LiveSources& live);

// Builds again every program that uses the shader file `name`, from the tree's current files;
// true when every one of them was replaced.
bool reloadShader(LiveSources& live, const std::string& name);
// Makes the picture `name` into a texture again; true when it was replaced.
bool reloadImage(LiveSources& live, const std::string& name);
// Reads the texts from the tree's texts.cpp; true when the scenes now draw them.
bool reloadTexts(LiveSources& live);
// Starts compiling the score (or notes that it must run again once the running one ends).
void startScoreCompile(LiveSources& live);
// True once a compile has ended with a song that loads; the image is then in songImage and set as
// the memory image the player loads from. A failed compile keeps the last good song.
bool finishedScoreCompile(LiveSources& live);

// Writes a message to standard error and keeps it for the overlay.
void tellStudio(LiveSources& live, const std::string& text);
