// One fuzz input is one song file: it is loaded through the memory-file callbacks and, when the
// loader accepts it, two seconds of it are mixed through the real block filler.
#include <cstddef>
#include <cstdint>

#include "player/file_access.h"
#include "player/output.h"
#include "player/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  setMemoryFileImage(data, size);
  installModuleFileCallbacks();
  Module* song = loadModule();
  if (song) {
    if (prepareOfflineOutput(song)) {
      for (int block = 0; block < outputBlockCount; ++block) renderNextBlock();
    }
    freeModule(song);
  }
  setMemoryFileImage(nullptr, 0);
  return 0;
}
