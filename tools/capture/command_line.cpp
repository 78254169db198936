/*
 * Reads the capture tools' command lines by matching each argument against a table of ValueOption
 * entries, and makes the output directory for frame sequences.
 */
#include "tools/capture/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

bool parseIntArgument(const char* text, long low, long high, int32_t* value) {
  char* end = nullptr;
  // strtol sets errno only on failure, so clearing it first keeps an earlier ERANGE from rejecting
  // a good number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // Rejects overflow, empty text, trailing characters and values outside [low, high]; "12x" stops
  // at 'x' and fails.
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool parseValueOptions(const char* tool, int argc, char** argv, const ValueOption* options, size_t count) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const ValueOption* option = nullptr;
    // No break: when two entries share a name, the last one wins.
    for (size_t k = 0; k < count; ++k) {
      if (name == options[k].name) option = &options[k];
    }
    if (!option) {
      std::fprintf(stderr, "%s: unknown option %s\n", tool, name.c_str());
      return false;
    }
    if (option->isSwitch) {
      *option->given = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s: %s needs a value\n", tool, name.c_str());
      return false;
    }
    const char* value = argv[++i];
    bool ok = true;
    // A value goes to number first, else text, else parse.
    if (option->number) {
      ok = parseIntArgument(value, option->low, option->high, option->number);
    } else if (option->text) {
      *option->text = value;
    } else {
      ok = option->parse(value);
    }
    if (!ok) {
      std::fprintf(stderr, "%s: bad value for %s: %s\n", tool, name.c_str(), value);
      return false;
    }
    if (option->given) *option->given = true;
  }
  return true;
}

bool makeOutputDirectory(const char* path) {
  // EEXIST also comes from an existing file, so stat confirms the path is a directory.
  if (mkdir(path, 0777) == 0 || errno == EEXIST) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
  }
  return false;
}
