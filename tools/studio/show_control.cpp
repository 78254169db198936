#include "tools/studio/show_control.h"

#include <cstdio>

#include "player/audio_device.h"
#include "player/module.h"
#include "player/player.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/video_capture.h"
#include "tools/studio/seek_stand_in.h"

void startShowControl(ShowControl& show, const AudioDevice* device) {
  show = ShowControl{};
  show.loop = initialMainLoopState(nullptr);
  show.loop.playerReleased = true;  // nothing to release until a seek loads the song
  show.device = device;
  show.facts = SongFacts{0, musicStartMs};
}

void measureSong(ShowControl& show) {
  // Loads the song on its own: the player must be idle.
  finishShowControl(show);
  show.facts.firstPassEndMs = songFirstPassEndMs();
  installModuleFileCallbacks();
  Module* song = loadModule();
  show.facts.rowMs = song ? songRowMs(song->defaultSpeed, song->defaultBpm) : 0;
  freeModule(song);
}

void seekShow(ShowControl& show, int32_t ms, const QuitState& q, bool playing) {
  finishShowControl(show);

  ShowSettings settings{};
  settings.fps = studioFrameRate;
  settings.quit = q.requested;
  settings.quitMs = q.requestMs;
  ShowReplay replay;
  startShowReplay(replay, settings);
  advanceShowReplay(replay, ms);
  Module* replayed = replay.loop.song;
  if (replayed) {
    // The tempo the replay reached is the one of the rows around ms (the player mixes ahead by
    // under two seconds).
    const int32_t rowMs = songRowMs(replayed->speed, replayed->bpm);
    if (rowMs > 0) show.facts.rowMs = rowMs;
  }
  MainLoopState loop = replay.loop;
  finishShowReplay(replay);

  // The live song, in the state the replay left: its rows and instruments as last seen.
  installAudioDevice(show.device);
  installModuleFileCallbacks();
  loop.song = loop.playerReleased ? nullptr : loadModule();
  if (!loop.playerReleased && !loop.song) {
    std::fprintf(stderr, "studio: the song does not load; the show runs silent\n");
    loop.playerReleased = true;
  }
  show.loop = loop;
  show.rowMs = show.facts.rowMs;
  if (playing) resumeShowSound(show, ms);
}

void pauseShowSound(ShowControl& show) {
  if (show.loop.song) stopModule();
}

void resumeShowSound(ShowControl& show, int32_t ms) {
  if (!show.loop.song || show.loop.playerReleased || ms < musicStartMs) return;
  // A start that finds no device leaves the studio silent, as it leaves the program.
  playModuleFrom(show.loop.song, static_cast<uint32_t>(songFrameAt(ms)));
  show.loop.musicStarted = true;
}

void finishShowControl(ShowControl& show) {
  if (show.loop.song) freeModule(show.loop.song);
  show.loop.song = nullptr;
}
