#pragma once
// The kick and quit state of the replayed main loop (demo-capture's, at 60 frames a second) at a
// show time, found from the song's rows alone: the song is moved on block by block without mixing
// to know which row and channel-0 instrument each output block reports, and the program's own kick
// rule runs over those reports.
#include <cstdint>

#include "app/main_loop.h"
#include "tools/studio/transport.h"

struct Module;

// Replays the loop for every grid frame before ms and for ms itself: sets kickSync, quitRequested,
// quitRequestMs and elapsedMs as the replay leaves them and returns the loop's state, with its
// song set to `song` (null once the replay has released the player). The player must be idle;
// it is left idle.
MainLoopState replayKicks(Module* song, int32_t ms, const QuitState& quit);
