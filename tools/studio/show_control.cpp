#include "tools/studio/show_control.h"

#include <cstdio>

#include "player/audio_device.h"
#include "player/module.h"
#include "player/player.h"
#include "scenes/demo_state.h"
#include "tools/capture/video_capture.h"
#include "tools/studio/kick_replay.h"
#include "tools/studio/silent_device.h"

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
  installModuleFileCallbacks();
  Module* song = loadModule();
  MainLoopState loop = replayKicks(song, ms, q);
  if (song) {
    // The engine stopped at the rows heard at ms: their tempo is the row length around ms.
    const int32_t rowMs = songRowMs(song->speed, song->bpm);
    if (rowMs > 0) show.facts.rowMs = rowMs;
    show.speed = song->speed;
  }
  if (loop.playerReleased) {
    freeModule(song);
    loop.song = nullptr;
  } else if (!song) {
    std::fprintf(stderr, "studio: the song does not load; the show runs silent\n");
    loop.playerReleased = true;
  }
  installAudioDevice(show.device);
  show.loop = loop;
  if (playing) resumeShowSound(show, ms);
}

void pauseShowSound(ShowControl& show) {
  if (show.loop.song) stopModule();
}

void resumeShowSound(ShowControl& show, int32_t ms) {
  if (!show.loop.song || show.loop.playerReleased || ms < musicStartMs) return;
  // Without a sound device the song still follows the show clock, silently, so that its kicks and
  // position go on as if heard; the device is tried again at every start.
  installAudioDevice(show.device);
  show.noSoundDevice = !playModuleFrom(show.loop.song, static_cast<uint32_t>(songFrameAt(ms)));
  if (show.noSoundDevice) {
    installAudioDevice(&silentClockDevice);
    playModuleFrom(show.loop.song, static_cast<uint32_t>(songFrameAt(ms)));
  }
  show.loop.musicStarted = true;
}

void finishShowControl(ShowControl& show) {
  if (show.loop.song) freeModule(show.loop.song);
  show.loop.song = nullptr;
}
