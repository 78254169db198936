#include "tools/xmrender/render_length.h"

#include "player/engine.h"
#include "player/module.h"
#include "player/offline_output.h"
#include "player/player.h"

uint64_t onePassFrames(Module* song, uint64_t capFrames) {
  if (!prepareOfflineOutput(song)) return 0;
  uint64_t frames = 0;
  bool first = true;
  int32_t lastOrder = 0;
  int32_t lastRow = 0;
  while (frames < capFrames) {
    bool rowTick = song->tick == 0;
    processTick(song);
    if (rowTick) {
      // With no jumps the position only moves forward until the song wraps to its restart position.
      bool movedBack = song->order < lastOrder || (song->order == lastOrder && song->row <= lastRow);
      if (!first && movedBack) break;
      first = false;
      lastOrder = song->order;
      lastRow = song->row;
    }
    // A tick without frames is malformed timing; fall back to the cap rather than loop for ever.
    if (song->samplesPerTick <= 0) {
      frames = capFrames;
      break;
    }
    frames += static_cast<uint64_t>(song->samplesPerTick);
  }
  stopModule();
  return frames < capFrames ? frames : capFrames;
}
