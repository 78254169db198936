#include "tools/studio/kick_replay.h"

#include <algorithm>
#include <vector>

#include "player/offline_output.h"
#include "player/player.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/frame_grid.h"

namespace {

// What the loop's player queries answer in the replay: the device plays only as far as the
// replay lets it, and a query reads the record of the block the device is in.
struct ReplayedPlayer {
  Module* song;
  std::vector<PositionRecord> blocks;  // per output block, as the player records it
  bool recordsExist;                   // between play and release, as the player's records
  bool playing;
  int64_t position;                    // frames the device has played
};
ReplayedPlayer replayed;

// The record of the block the device is in: the blocks up to it are moved on offline, each giving
// the record the player would keep for it.
PositionRecord heardRecord() {
  ReplayedPlayer& r = replayed;
  if (!r.recordsExist) return PositionRecord{0, 0, 0};
  const int64_t block = r.position / outputBlockLength;
  while (static_cast<int64_t>(r.blocks.size()) <= block) r.blocks.push_back(skipNextBlock());
  return r.blocks[static_cast<size_t>(block)];
}

int replayedRow(Module* song) { return song ? heardRecord().row : 0; }

int replayedChannel0Instrument(Module* song) { return song ? channel0InstrumentAt(song, heardRecord()) : 0; }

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
  replayed = ReplayedPlayer{song, {}, false, false, 0};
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
