/*
 * Runs the reference composer in a forked child with its own capture window, linked by two pipes.
 * The parent writes FrameOrder records, and the child answers each in turn with a drawn byte and
 * frame, or with the target pictures. Replies keep the order of the orders, so a caller may order
 * a frame and draw its own before reading the reply. Closing the parent's ends ends the child's
 * loop.
 */
#include "tools/compare/reference_renderer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/capture/capture_session.h"
#include "tools/capture/pipe_writer.h"
#include "tools/compare/target_pictures.h"
#include "tools/reference/reference_composer.h"

namespace {

// The child's life: its own window and start-up, then one reference frame per order until the
// parent closes the order pipe.
int serveOrders(int orders, int frames) {
  if (!openCaptureWindow()) return 1;
  std::vector<unsigned char> rgb(captureBytes);
  FrameOrder order;
  int status = 0;
  // Stops once the order pipe reaches end of file, when the parent has closed its end, or when a
  // read fails.
  while (readFromPipe(orders, &order, sizeof order)) {
    if (order.targets) {
      const std::vector<unsigned char> pixels = readTargetPictures();
      if (writeToPipe(frames, pixels.data(), pixels.size()) != 0) {
        status = 1;
        break;
      }
      continue;
    }
    // Copies the parent's frame state into this process's globals before composing, so both chains
    // draw from the same state.
    kickSync = order.kick;
    quitRequested = order.quitRequested != 0;
    quitRequestMs = order.quitRequestMs;
    const unsigned char drawn = reference::composeFrameAt(order.ms) ? 1 : 0;
    if (drawn) readCaptureFrame(rgb.data());
    // The drawn byte is sent even when it is 0, so every reply has the shape receiveReferenceFrame
    // expects.
    if (writeToPipe(frames, &drawn, 1) != 0 || (drawn && writeToPipe(frames, rgb.data(), rgb.size()) != 0)) {
      status = 1;
      break;
    }
  }
  closeCaptureWindow();
  return status;
}

}  // namespace

bool startReferenceRenderer(ReferenceRenderer& r) {
  int orderPipe[2], framePipe[2];
  if (pipe(orderPipe) != 0) {
    std::perror("show-compare: pipe");
    return false;
  }
  if (pipe(framePipe) != 0) {
    std::perror("show-compare: pipe");
    close(orderPipe[0]);
    close(orderPipe[1]);
    return false;
  }
  // A child that has died must show up as a failed write here, not end this process.
  std::signal(SIGPIPE, SIG_IGN);
  // Flushed so that output still in the buffers is not written a second time by the child.
  std::fflush(nullptr);
  r.pid = fork();
  if (r.pid < 0) {
    std::perror("show-compare: fork");
    for (int fd : {orderPipe[0], orderPipe[1], framePipe[0], framePipe[1]}) close(fd);
    return false;
  }
  if (r.pid == 0) {
    // Closing the unused ends lets the child see end of file once the parent closes its order end.
    close(orderPipe[1]);
    close(framePipe[0]);
    const int status = serveOrders(orderPipe[0], framePipe[1]);
    std::fflush(nullptr);
    _exit(status);
  }
  close(orderPipe[0]);
  close(framePipe[1]);
  r.orders = orderPipe[1];
  r.frames = framePipe[0];
  return true;
}

bool orderReferenceFrame(ReferenceRenderer& r, const FrameOrder& order) {
  return writeToPipe(r.orders, &order, sizeof order) == 0;
}

int receiveReferenceFrame(ReferenceRenderer& r, unsigned char* rgb) {
  unsigned char drawn = 0;
  if (!readFromPipe(r.frames, &drawn, 1)) return -1;
  if (drawn && !readFromPipe(r.frames, rgb, captureBytes)) return -1;
  return drawn ? 1 : 0;
}

bool receiveReferenceTargets(ReferenceRenderer& r, std::vector<unsigned char>& pixels) {
  pixels.resize(targetPictureBytes());
  return readFromPipe(r.frames, pixels.data(), pixels.size());
}

bool stopReferenceRenderer(ReferenceRenderer& r) {
  if (r.pid <= 0) return true;
  close(r.orders);
  close(r.frames);
  int status = 0;
  while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.pid = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
