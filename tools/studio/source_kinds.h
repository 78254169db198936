#pragma once
// Which saved files of the source tree the studio takes up, and what each one asks for.
#include <string>

enum class SourceKind {
  none,
  shader,  // a GLSL file of gfx/shaders: the programs built from it are built again
  score,   // a text of assets/song: the song is compiled again and reloaded
  image,   // a picture of assets/images: its texture is made again
  texts,   // assets/texts.cpp: the texts the scenes draw are read from it again
};

struct SourceChange {
  SourceKind kind;
  std::string name;  // the file's name within its folder
};

// The folders watched, relative to the tree's root.
constexpr const char* shaderFolder = "gfx/shaders";
constexpr const char* scoreFolder = "assets/song";
constexpr const char* imageFolder = "assets/images";
constexpr const char* textsFolder = "assets";
constexpr const char* textsFile = "texts.cpp";

// What a file named `name` that changed in `folder` (one of the four above) asks for. Editors'
// temporary and backup files (hidden, "~" or ".swp" endings) ask for nothing.
SourceChange classifySourceChange(const std::string& folder, const std::string& name);

// The shader text as the build compiles it in: line breaks and the indentation after them become
// one space, and the ends are trimmed, so an unchanged file gives the embedded program exactly.
std::string joinShaderLines(const std::string& text);
