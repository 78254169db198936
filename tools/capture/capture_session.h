#pragma once
// Offscreen frames of the show exactly as the window shows them: a hidden demo window with the
// program's own graphics start-up, the main loop replayed at a chosen frame rate for the kick
// state, and PNG output of what the frame composer drew.
#include <cstdint>
#include <vector>

#include "app/main_loop.h"
#include "player/offline_output.h"
#include "scenes/demo_state.h"

constexpr int captureWidth = 640;
constexpr int captureHeight = 480;
constexpr int captureBytes = captureWidth * captureHeight * 3;

// The program's graphics start-up with its console output (shader sources and logs) dropped.
bool startGraphicsWithoutConsole();
// Opens the hidden 640x480 demo window and runs graphics start-up with swap interval 0; false
// (after a message on standard error) when no display or context can be had.
bool openCaptureWindow();
// Releases the window and context.
void closeCaptureWindow();

// How the kick and quit state of the frames come about.
struct ShowSettings {
  int fps;             // rate of the replayed main loop
  bool manualKick;     // true: kickSync is fixed to `kick` and no song plays
  KickSync kick;
  bool quit;           // a quit request at quitMs
  int32_t quitMs;
  bool calm;           // the calm show (calmShow) instead of the faithful one
};

// The replayed main loop: the embedded song on the in-memory audio device, whose position follows
// the frame times, and the program's own kick rule. The device's song frame n is heard at
// musicStartMs + n / 44,100 s of show time, the clock of the pictures.
struct ShowReplay {
  ShowSettings settings;
  MainLoopState loop;
  int64_t frameIndex;  // next loop iteration at the replay's frame rate
  // With keepHeard set, the frames the device plays from song frame heardFrom on are appended to
  // heard (interleaved left, right) for the caller, who may take them from the front and move
  // heardFrom on by as many.
  bool keepHeard;
  int64_t heardFrom;
  std::vector<int16_t> heard;
};

// Audio frames per second of the song and the device.
constexpr int64_t showSampleRate = mixRate;

// Resets the shared demo state and loads the song (unless the kicks are manual).
void startShowReplay(ShowReplay& replay, const ShowSettings& settings);
// Show time of loop iteration index at the replay's frame rate.
int32_t showReplayFrameMs(const ShowReplay& replay, int64_t index);
// Runs the loop iterations of every frame before ms and then the one for ms itself, leaving the
// kick, quit and player state the live program would have when it composes the frame at ms.
void advanceShowReplay(ShowReplay& replay, int32_t ms);
// The quit request of a replayed loop iteration composing the frame at frameMs: recorded in
// quitRequested and quitRequestMs, at askedMs, from the first such iteration at or after it.
void replayQuitRequest(bool asked, int32_t askedMs, int32_t frameMs);
// Lets the device play on to song frame songFrame without a loop iteration, so that the sound up
// to the end of the last frame's interval is heard; nothing while no song plays.
void hearShowReplayUntil(ShowReplay& replay, int64_t songFrame);
// True once the device will play nothing more: the player was released, or the song was started
// without a device or a loaded song.
bool showReplayFallenSilent(const ShowReplay& replay);
// Stops the song and the player.
void finishShowReplay(ShowReplay& replay);

// Composes the frame at ms into the window's back buffer; false when the program would already
// have ended by then (more than 3,000 ms after the quit request).
bool drawCaptureFrame(int32_t ms);
// Reads the window's back buffer as RGB, top row first (captureBytes bytes).
void readCaptureFrame(unsigned char* rgb);
// Writes RGB pixels (top row first) as a PNG file; false on failure.
bool writeCapturePng(const char* path, const unsigned char* rgb);
