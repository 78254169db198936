#pragma once
// The reference frames, drawn by a child process with a GL context of its own: each chain of
// passes must find only the state its own previous frame left, which two chains sharing one
// context could not promise. The child runs the program's graphics start-up like the parent and
// draws what it is ordered, in order, through the reference composer.
#include <cstdint>
#include <vector>

#include <sys/types.h>

#include "scenes/demo_state.h"

// The shared frame state a frame is drawn from, as the parent's replay of the main loop left it;
// or, with targets set, a request for the render targets' pictures as the last frame left them.
struct FrameOrder {
  int32_t targets;
  int32_t ms;
  KickSync kick;
  int32_t quitRequested;
  int32_t quitRequestMs;
};

struct ReferenceRenderer {
  pid_t pid = -1;
  int orders = -1;  // parent's end: FrameOrder records
  int frames = -1;  // parent's end: per order, one byte drawn (0/1) and then the RGB frame if drawn
};

// Starts the child; call before this process opens its own window. False with a message.
bool startReferenceRenderer(ReferenceRenderer& renderer);
// Sends one order; the reply is read with receiveReferenceFrame. False once the child is gone.
bool orderReferenceFrame(ReferenceRenderer& renderer, const FrameOrder& order);
// Reads the reply to the oldest order, a frame order, into rgb (captureBytes, top row first): 1
// drawn, 0 not drawn because the quit time had run out, -1 when the child ended or failed.
int receiveReferenceFrame(ReferenceRenderer& renderer, unsigned char* rgb);
// Reads the reply to the oldest order, a targets order, into pixels (as readTargetPictures
// returns them); false when the child ended or failed.
bool receiveReferenceTargets(ReferenceRenderer& renderer, std::vector<unsigned char>& pixels);
// Ends the child and waits for it; true when it ended cleanly.
bool stopReferenceRenderer(ReferenceRenderer& renderer);
