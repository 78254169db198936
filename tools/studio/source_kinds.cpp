/*
 * Decides from a folder and file name which kind of reload a saved file asks for, and turns shader
 * text into the single line the build embeds.
 */
#include "tools/studio/source_kinds.h"

namespace {
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isEditorScratch(const std::string& name) {
  // An empty name counts as scratch, as do names starting with '.' or '#'.
  return name.empty() || name[0] == '.' || name[0] == '#' || endsWith(name, "~") || endsWith(name, ".swp") ||
         endsWith(name, ".tmp");
}
}  // namespace

SourceChange classifySourceChange(const std::string& folder, const std::string& name) {
  if (isEditorScratch(name)) return {SourceKind::none, name};
  if (folder == shaderFolder && (endsWith(name, ".vert") || endsWith(name, ".frag"))) return {SourceKind::shader, name};
  if (folder == scoreFolder && endsWith(name, ".txt")) return {SourceKind::score, name};
  if (folder == imageFolder && endsWith(name, ".png")) return {SourceKind::image, name};
  if (folder == textsFolder && name == textsFile) return {SourceKind::texts, name};
  return {SourceKind::none, name};
}

std::string joinShaderLines(const std::string& text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (text[i] == '\n' || crlf) {
      if (crlf) ++i;
      while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
      joined += ' ';
    } else {
      joined += text[i];
    }
  }
  // CMake's strip: the white space of the C locale at both ends.
  const char* space = " \t\r\n\v\f";
  const size_t first = joined.find_first_not_of(space);
  // A text of white space only gives the empty string.
  if (first == std::string::npos) return "";
  return joined.substr(first, joined.find_last_not_of(space) - first + 1);
}
