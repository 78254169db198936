#include "gfx/graphics_fault.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"

void (*graphicsFaultBox)(const char* text, const char* caption) = platformMessageBox;

void reportGraphicsFault(const char* text) {
  // Driver logs often end without a line break; the fault starts on a line of its own.
  std::string line(1, '\n');
  line.append(text).push_back('\n');
  debugOutput(line.c_str());
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  if (graphicsFaultBox) graphicsFaultBox(text, "Error");
}
