/*
 * Replays the show offscreen, one frame on the fps grid at a time, reads each frame back and feeds
 * it to the flash analysis, showing progress as it goes. wholeShow takes the span that the video
 * capture code resolves for the choice it passes.
 */
#include <vector>

#include "tools/capture/capture_session.h"
#include "tools/capture/frame_grid.h"
#include "tools/capture/progress_line.h"
#include "tools/capture/video_capture.h"
#include "tools/flash-check/frame_sources.h"

ShowSpan wholeShow(int fps) {
  VideoRequest request{};
  request.fps = fps;
  resolveVideoSpan(VideoSpanChoice{false, false, false, 0, 0, 0}, request);
  return ShowSpan{request.fromMs, request.toMs, fps, request.quit, request.quitMs, false};
}

bool analyseShow(const ShowSpan& span, int step, FlashAnalysis& analysis) {
  if (!openCaptureWindow()) return false;
  ShowReplay replay;
  startShowReplay(replay, ShowSettings{span.fps, false, KickSync{}, span.quit, span.quitMs, span.calm});
  startFlashAnalysis(analysis, captureWidth, captureHeight, step);
  const int64_t first = firstGridFrameAtOrAfter(span.fromMs, span.fps);
  // The end frame is exclusive, so frames at or after toMs are not drawn.
  const int64_t end = firstGridFrameAtOrAfter(span.toMs, span.fps);
  ProgressLine progress;
  startProgressLine(progress, end - first, "flash-check");
  std::vector<unsigned char> rgb(captureBytes);
  for (int64_t k = first; k < end; ++k) {
    const int32_t ms = showReplayFrameMs(replay, k);
    advanceShowReplay(replay, ms);
    // After a break, the frames drawn so far stay in the analysis. The function still returns
    // true, and analysis.frames may then be fewer than planned.
    if (!drawCaptureFrame(ms)) break;  // the program has ended
    readCaptureFrame(rgb.data());
    addFlashFrame(analysis, rgb.data(), ms);
    updateProgressLine(progress, k + 1 - first);
  }
  finishProgressLine(progress, analysis.frames);
  finishShowReplay(replay);
  // Cleared after the replay, whatever span.calm was.
  calmShow = false;
  closeCaptureWindow();
  return true;
}
