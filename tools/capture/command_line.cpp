#include "tools/capture/command_line.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

bool parseIntArgument(const char* text, long low, long high, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool makeOutputDirectory(const char* path) {
  if (mkdir(path, 0777) == 0 || errno == EEXIST) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
  }
  return false;
}
