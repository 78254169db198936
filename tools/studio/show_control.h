#pragma once
// The show under the studio's transport: a seek replays the main loop from 0 to the target time as
// demo-capture does, so the kick state is the one the program would have there; the song is then
// played from that time's frame.
#include <cstdint>

#include "app/main_loop.h"
#include "tools/studio/transport.h"

struct AudioDevice;

struct ShowControl {
  MainLoopState loop;        // the live loop: its song is the one being heard
  const AudioDevice* device; // where the live song plays (the platform's, or a test's)
  SongFacts facts;           // its rowMs is the row length at the last seek
  int32_t speed;             // ticks per row there, for the overlay's tick
  bool noSoundDevice;        // the device did not open: the song follows the clock, silent
};

// The first state: nothing loaded, sound on `device`.
void startShowControl(ShowControl& show, const AudioDevice* device);

// The song facts of the current song image: its first pass's end and its first row length.
void measureSong(ShowControl& show);

// Puts the show at ms with quit q: kick, quit and loop state as the replayed program has them
// when it composes the frame at ms (elapsedMs is ms afterwards). With playing set and the music
// due, the song is heard from songFrameAt(ms) on; otherwise it waits for resumeShowSound.
void seekShow(ShowControl& show, int32_t ms, const QuitState& q, bool playing);

// Stops the sound where it is, keeping the song for the resume.
void pauseShowSound(ShowControl& show);
// Plays on from the frame of ms when the music is due there and the player is not released.
void resumeShowSound(ShowControl& show, int32_t ms);

// Stops and frees the live song.
void finishShowControl(ShowControl& show);
