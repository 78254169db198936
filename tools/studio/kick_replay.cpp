#include "tools/studio/kick_replay.h"

#include <algorithm>
#include <vector>

#include "player/engine.h"
#include "player/module.h"
#include "player/output.h"
#include "player/player.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/frame_grid.h"

namespace {
struct HeardRow {
  uint8_t order, row;
};

// What the loop's player queries answer in the replay: the device plays only as far as the
// replay lets it, and a query reads the record of the block the device is in.
struct ReplayedPlayer {
  Module* song;
  std::vector<HeardRow> blocks;  // per output block: order and row after its last tick
  int64_t nextTickFrame;         // first frame of the next tick the engine has not run
  bool timingBroken;             // a tick without frames: the engine cannot go on
  bool recordsExist;             // between play and release, as the player's records
  bool playing;
  int64_t position;              // frames the device has played
};
ReplayedPlayer replayed;

// The block records up to and including block `block`, ticking the engine as the block filler does:
// a tick belongs to the block in which it starts.
void recordBlocksUpTo(int64_t block) {
  ReplayedPlayer& r = replayed;
  while (static_cast<int64_t>(r.blocks.size()) <= block) {
    const int64_t end = (static_cast<int64_t>(r.blocks.size()) + 1) * outputBlockLength;
    while (!r.timingBroken && r.nextTickFrame < end) {
      processTick(r.song);
      if (r.song->samplesPerTick <= 0) r.timingBroken = true;
      r.nextTickFrame += r.song->samplesPerTick;
    }
    r.blocks.push_back({static_cast<uint8_t>(r.song->order), static_cast<uint8_t>(r.song->row)});
  }
}

HeardRow heardRow() {
  if (!replayed.recordsExist) return {0, 0};
  const int64_t block = replayed.position / outputBlockLength;
  recordBlocksUpTo(block);
  return replayed.blocks[static_cast<size_t>(block)];
}

int replayedRow(Module* song) { return song ? heardRow().row : 0; }

int replayedChannel0Instrument(Module* song) {
  if (!song) return 0;
  const HeardRow heard = heardRow();
  const int pattern = song->orderTable[heard.order];
  if (pattern >= song->patternCount || song->channelCount < 1) return 0;
  const Pattern& cells = song->patterns[pattern];
  if (heard.row >= cells.rows || !cells.cells) return 0;
  return cells.cells[static_cast<size_t>(heard.row) * song->channelCount].instrument;
}

bool replayedPlay(Module* song) {
  if (!song) return false;
  replayed.recordsExist = true;
  replayed.playing = true;
  replayed.position = 0;
  return true;
}

bool replayedRelease(Module*) {
  replayed.recordsExist = false;
  replayed.playing = false;
  return true;
}
}  // namespace

MainLoopState replayKicks(Module* song, int32_t ms, const QuitState& quit) {
  replayed = ReplayedPlayer{song, {}, 0, false, false, false, 0};
  if (song) prepareOfflineOutput(song);
  const LoopPlayer saved = loopPlayer;
  loopPlayer = LoopPlayer{replayedRow, replayedChannel0Instrument, replayedPlay, replayedRelease};

  elapsedMs = 0;
  quitRequested = false;
  quitRequestMs = 0;
  kickSync = KickSync{0, 0};
  MainLoopState loop = initialMainLoopState(song);
  // Grid frames before ms, then ms itself (once, if it is on the grid).
  for (int64_t n = 0;; ++n) {
    const int64_t frameMs = gridFrameMs(n, replayFrameRate);
    const bool last = frameMs >= ms;
    const int32_t now = last ? ms : static_cast<int32_t>(frameMs);
    replayQuitRequest(quit.requested, quit.requestMs, now);
    if (loop.musicStarted && !loop.playerReleased && replayed.playing) {
      replayed.position = std::max(replayed.position, songFrameAt(now));
    }
    updateMusicAndKicks(loop);
    elapsedMs = now;
    if (last) break;
  }

  loopPlayer = saved;
  if (song) stopModule();
  return loop;
}
