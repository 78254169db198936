#include "tools/capture/video_capture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/main_loop.h"
#include "player/player.h"
#include "scenes/compose_frame.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/flash_caption.h"
#include "tools/capture/frame_grid.h"
#include "tools/capture/pending_output.h"
#include "tools/capture/progress_line.h"
#include "tools/capture/signal_cleanup.h"
#include "tools/xmrender/render_length.h"

namespace {

constexpr int64_t musicStartSample = musicStartMs * showSampleRate / 1000;
// A song longer than this is taken to loop for ever; the show then ends here.
constexpr uint64_t longestPassFrames = 60 * 60 * showSampleRate;

// Show sample at the start of frame k's interval.
int64_t frameStartSample(int64_t k, int fps) { return k * showSampleRate / fps; }

// Hands the sound of show samples up to upTo to the encoder as far as the replay has heard it:
// silence before the song starts and after the device has fallen silent, the device's frames in
// between. nextSample is the first show sample not yet sent; without a pipe the sound is dropped.
bool sendHeardSound(ShowReplay& replay, int64_t& nextSample, int64_t upTo, PipeWriter* sound) {
  std::vector<unsigned char> chunk = sound ? takePipeBuffer(*sound) : std::vector<unsigned char>{};
  chunk.clear();
  auto appendSilence = [&](int64_t frames) {
    chunk.insert(chunk.end(), static_cast<size_t>(frames) * 4, 0);
    nextSample += frames;
  };
  appendSilence(std::clamp<int64_t>(musicStartSample - nextSample, 0, upTo - nextSample));

  const int64_t heardFrames = static_cast<int64_t>(replay.heard.size() / 2);
  const int64_t heardEnd = musicStartSample + replay.heardFrom + heardFrames;
  const int64_t take = std::clamp<int64_t>(std::min(upTo, heardEnd) - nextSample, 0, heardFrames);
  if (take > 0) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(replay.heard.data());
    chunk.insert(chunk.end(), bytes, bytes + take * 4);
    replay.heard.erase(replay.heard.begin(), replay.heard.begin() + take * 2);
    replay.heardFrom += take;
    nextSample += take;
  }
  if (showReplayFallenSilent(replay) && replay.heard.empty()) appendSilence(upTo - nextSample);
  if (!sound || chunk.empty()) return true;
  return sendToPipe(*sound, std::move(chunk));
}

// The warning caption: its frame for flashCaptionSeconds, with as long a silence, sent frame by
// frame with its sound as the show's frames are, since the encoder reads both pipes in turn.
bool sendFlashCaption(const VideoRequest& r, VideoEncoder& encoder, PipeWriter* sound) {
  const std::vector<unsigned char> caption = flashCaptionFrame(r.fromMs, r.toMs);
  const int64_t frames = int64_t{flashCaptionSeconds} * r.fps;
  for (int64_t k = 0; k < frames; ++k) {
    std::vector<unsigned char> frame = takePipeBuffer(encoder.video);
    frame.assign(caption.begin(), caption.end());
    if (!sendToPipe(encoder.video, std::move(frame))) return false;
    if (!sound) continue;
    std::vector<unsigned char> silence = takePipeBuffer(*sound);
    silence.assign(static_cast<size_t>(frameStartSample(k + 1, r.fps) - frameStartSample(k, r.fps)) * 4, 0);
    if (!sendToPipe(*sound, std::move(silence))) return false;
  }
  return true;
}

// The frame loop: renders every frame of the span, sending each with its sound when encoding. It
// stops early once the encoder stops taking input; the encoder's end then tells why.
void renderFrames(const VideoRequest& r, VideoEncoder* encoder, int64_t* framesDone) {
  ShowReplay replay;
  startShowReplay(replay, ShowSettings{r.fps, false, KickSync{}, r.quit, r.quitMs, r.calm});
  const int64_t first = firstGridFrameAtOrAfter(r.fromMs, r.fps);
  const int64_t end = firstGridFrameAtOrAfter(r.toMs, r.fps);
  int64_t nextSample = frameStartSample(first, r.fps);
  replay.keepHeard = true;
  replay.heardFrom = std::max<int64_t>(0, nextSample - musicStartSample);

  PipeWriter* sound = encoder && videoContainerHasSound(r.container) ? &encoder->audio : nullptr;
  ProgressLine progress;
  startProgressLine(progress, end - first);
  bool ok = !encoder || !r.caption || sendFlashCaption(r, *encoder, sound);
  std::vector<unsigned char> scratch;
  for (int64_t k = first; k < end && ok; ++k) {
    const int32_t ms = showReplayFrameMs(replay, k);
    advanceShowReplay(replay, ms);
    if (!drawCaptureFrame(ms)) break;  // the span ends where the program ends
    std::vector<unsigned char> frame = encoder ? takePipeBuffer(encoder->video) : std::move(scratch);
    frame.resize(captureBytes);
    readCaptureFrame(frame.data());
    if (encoder) {
      ok = sendToPipe(encoder->video, std::move(frame));
    } else {
      scratch = std::move(frame);
    }
    ok = ok && sendHeardSound(replay, nextSample, frameStartSample(k + 1, r.fps), sound);
    *framesDone = k + 1 - first;
    updateProgressLine(progress, *framesDone);
  }
  // The last frame's interval still sounds after its picture was drawn.
  const int64_t endSample = frameStartSample(first + *framesDone, r.fps);
  hearShowReplayUntil(replay, endSample - musicStartSample);
  if (ok) sendHeardSound(replay, nextSample, endSample, sound);
  finishShowReplay(replay);
  finishProgressLine(progress, *framesDone);
}

void report(const std::string& message) { std::fprintf(stderr, "demo-capture: %s\n", message.c_str()); }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int32_t songFirstPassEndMs() {
  installModuleFileCallbacks();
  Module* song = loadModule();
  const uint64_t frames = song ? onePassFrames(song, longestPassFrames) : 0;
  freeModule(song);
  return musicStartMs + static_cast<int32_t>((frames * 1000 + showSampleRate - 1) / showSampleRate);
}

bool resolveVideoSpan(const VideoSpanChoice& c, VideoRequest& r) {
  r.fromMs = c.fromGiven ? c.fromMs : 0;
  r.quit = c.quitGiven || !c.toGiven;
  r.quitMs = c.quitGiven ? c.quitMs : (r.quit ? songFirstPassEndMs() : 0);
  // The program ends three seconds after the quit request; so does its video.
  r.toMs = c.toGiven ? c.toMs : r.quitMs + exitScreenMs;
  if (r.quit) r.toMs = std::min(r.toMs, r.quitMs + exitScreenMs);
  if (firstGridFrameAtOrAfter(r.fromMs, r.fps) >= firstGridFrameAtOrAfter(r.toMs, r.fps)) {
    std::fprintf(stderr, "demo-capture: no frame falls between %d ms and %d ms%s\n", r.fromMs, r.toMs,
                 r.quit ? " (the program ends three seconds after the quit)" : "");
    return false;
  }
  return true;
}

VideoResult captureVideo(const VideoRequest& r) {
  VideoResult result{1, 0, 0.0};
  std::string error;
  PendingOutput output;
  VideoEncoder encoder;
  installSignalCleanup();
  if (r.encode) {
    if (!beginPendingOutput(output, r.out, &error)) {
      report(error);
      return result;
    }
    const VideoFormat format{r.container, captureWidth, captureHeight, r.fps, r.scale};
    if (!startVideoEncoder(encoder, format, output.partial, &error)) {
      report(error);
      abandonPendingOutput(output);
      return result;
    }
  }
  if (!openCaptureWindow()) {
    if (r.encode) abandonVideoEncoder(encoder);
    abandonPendingOutput(output);
    return result;
  }
  const auto start = std::chrono::steady_clock::now();
  renderFrames(r, r.encode ? &encoder : nullptr, &result.frames);
  closeCaptureWindow();
  if (!r.encode) {
    result.renderSeconds = secondsSince(start);
    result.exitCode = 0;
    return result;
  }
  if (!finishVideoEncoder(encoder, &error)) {
    report(error);
    abandonPendingOutput(output);
    return result;
  }
  if (!commitPendingOutput(output, &error)) {
    report(error);
    return result;
  }
  result.renderSeconds = secondsSince(start);
  result.exitCode = 0;
  return result;
}
