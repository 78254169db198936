// Writes the nine pictures the demo embeds into the folder named on the command line.
#include <cstdio>
#include <string>

#include "tools/imagegen/pictures.h"

int main(int argc, char** argv) {
  // Exit code 2 means a wrong argument count, 1 means a writer failed, and 0 means success.
  if (argc != 2) {
    std::fprintf(stderr, "usage: imagegen OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Step {
    const char* name;
    bool (*write)(const std::string&);
  };
  const Step steps[] = {
      {"logo", writeLogoPictures},       {"big font", writeBigFont}, {"small font", writeSmallFont},
      {"glint", writeGlint},             {"name tile", writeNameTile}, {"pointer", writePointer},
      {"shell window", writeShellWindow}, {"disk hand", writeDiskHand},
  };
  // Writers run in table order and the first failure stops the run, so later pictures are not
  // written while files already written stay in the folder.
  for (const Step& step : steps) {
    if (!step.write(dir)) {
      std::fprintf(stderr, "imagegen: cannot write the %s into %s\n", step.name, dir.c_str());
      return 1;
    }
  }
  return 0;
}
