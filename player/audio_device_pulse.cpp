// The Linux audio device through the sound server's client library: a playback stream whose write
// requests copy from the player's looping ring, and whose heard position is the server's
// interpolated playback time (server buffer and device latency included).
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "player/audio_device_pulse.h"

namespace {
constexpr uint32_t frameBytes = 4;
constexpr uint32_t rate = 44100;
// What the stream asks the server to hold: about two SDL buffers, short enough that a start or a
// seek is heard at once, long enough for a busy machine. PULSE_LATENCY_MSEC overrides it.
constexpr uint64_t targetLatencyUsec = 50000;
// How often the position asks the server for fresh timing. The library asks by itself only every
// second and a half once settled, and its interpolation in between runs on the local clock, which
// drifts from the server's when a busy machine makes the server late.
constexpr int64_t timingRefreshNs = 20'000'000;
// How long open waits for the server to answer before the caller falls back.
constexpr auto answerTimeout = std::chrono::milliseconds(1500);

struct PulseAudioState {
  pa_threaded_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  // Read by the write requests on the server thread; written with the main loop locked.
  const unsigned char* ring = nullptr;
  uint32_t ringBytes = 0;
  uint32_t readOffset = 0;
  std::atomic<uint64_t> bytesHanded{0};
  // The heard position is asked for by the mixing thread and by the main thread.
  std::mutex positionMutex;
  HeardClock heard;
  bool serverThere = false;
  int64_t timingAskedAtNs = 0;  // with the main loop locked
};

PulseAudioState pulse;

int64_t steadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void signalMainloop(void*) { pa_threaded_mainloop_signal(pulse.mainloop, 0); }
void signalStreamState(pa_stream*, void*) { signalMainloop(nullptr); }
void signalContextState(pa_context*, void*) { signalMainloop(nullptr); }

// Hands the server up to length bytes from the ring, looping; called with the main loop locked.
void writeFromRing(pa_stream* stream, size_t length, void*) {
  if (!pulse.ring || pulse.ringBytes == 0) return;  // before start: start answers the request
  while (length >= frameBytes) {
    void* data = nullptr;
    size_t n = length;
    if (pa_stream_begin_write(stream, &data, &n) < 0 || !data) return;
    n -= n % frameBytes;
    if (n == 0) {
      pa_stream_cancel_write(stream);
      return;
    }
    auto* out = static_cast<unsigned char*>(data);
    size_t done = 0;
    while (done < n) {
      size_t piece = pulse.ringBytes - pulse.readOffset;
      if (piece > n - done) piece = n - done;
      std::memcpy(out + done, pulse.ring + pulse.readOffset, piece);
      done += piece;
      pulse.readOffset = static_cast<uint32_t>((pulse.readOffset + piece) % pulse.ringBytes);
    }
    if (pa_stream_write(stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    pulse.bytesHanded.fetch_add(n, std::memory_order_release);
    length -= n;
  }
}

// Waits, with the main loop locked, until settled says so or the time is up; false on time-out.
template <typename Settled>
bool waitUntil(Settled settled) {
  auto deadline = std::chrono::steady_clock::now() + answerTimeout;
  while (!settled()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The server thread signals every state change; the short sleep bounds the wait without a timer.
    pa_threaded_mainloop_unlock(pulse.mainloop);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pa_threaded_mainloop_lock(pulse.mainloop);
  }
  return true;
}

void releaseAll() {
  if (pulse.mainloop) {
    pa_threaded_mainloop_lock(pulse.mainloop);
    if (pulse.stream) {
      pa_stream_set_write_callback(pulse.stream, nullptr, nullptr);
      pa_stream_set_state_callback(pulse.stream, nullptr, nullptr);
      pa_stream_disconnect(pulse.stream);
    }
    if (pulse.context) {
      pa_context_set_state_callback(pulse.context, nullptr, nullptr);
      pa_context_disconnect(pulse.context);
    }
    pa_threaded_mainloop_unlock(pulse.mainloop);
    pa_threaded_mainloop_stop(pulse.mainloop);
  }
  if (pulse.stream) pa_stream_unref(pulse.stream);
  if (pulse.context) pa_context_unref(pulse.context);
  if (pulse.mainloop) pa_threaded_mainloop_free(pulse.mainloop);
  pulse.stream = nullptr;
  pulse.context = nullptr;
  pulse.mainloop = nullptr;
  pulse.ring = nullptr;
}

// Connects to the server and sets up a corked stream; with the main loop locked.
bool connectStream() {
  pa_context_set_state_callback(pulse.context, signalContextState, nullptr);
  // No server is started on the demo's behalf: where none runs, SDL's audio takes over.
  if (pa_context_connect(pulse.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  bool settled = waitUntil([] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(pulse.context)) ||
                                        pa_context_get_state(pulse.context) == PA_CONTEXT_READY; });
  // A server that does not answer in time is there all the same, and would hold up SDL too.
  pulse.serverThere = !settled || pa_context_get_state(pulse.context) == PA_CONTEXT_READY;
  if (!settled || pa_context_get_state(pulse.context) != PA_CONTEXT_READY) return false;

  const pa_sample_spec spec{PA_SAMPLE_S16LE, rate, 2};
  pulse.stream = pa_stream_new(pulse.context, "Orvandel Skyline", &spec, nullptr);
  if (!pulse.stream) return false;
  pa_stream_set_state_callback(pulse.stream, signalStreamState, nullptr);
  pa_stream_set_write_callback(pulse.stream, writeFromRing, nullptr);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(targetLatencyUsec, &spec));
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  // The library's own monotonic clamp is left out: its interpolation can run on while the server
  // has not yet taken the first bytes, and the clamp would then hold that overshoot for as long.
  // heardFromServer keeps the position from going back, and within what was handed on.
  auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                              PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
                                              PA_STREAM_NOT_MONOTONIC);
  if (pa_stream_connect_playback(pulse.stream, nullptr, &attr, flags, nullptr, nullptr) < 0) return false;
  bool accepted = waitUntil([] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(pulse.stream)) ||
                                        pa_stream_get_state(pulse.stream) == PA_STREAM_READY; });
  return accepted && pa_stream_get_state(pulse.stream) == PA_STREAM_READY;
}

bool pulseOpen() {
  pulse.serverThere = false;
  pulse.mainloop = pa_threaded_mainloop_new();
  if (!pulse.mainloop) return false;
  pulse.context = pa_context_new(pa_threaded_mainloop_get_api(pulse.mainloop), "Orvandel Skyline");
  if (!pulse.context || pa_threaded_mainloop_start(pulse.mainloop) < 0) {
    releaseAll();
    return false;
  }
  pa_threaded_mainloop_lock(pulse.mainloop);
  bool ready = connectStream();
  pa_threaded_mainloop_unlock(pulse.mainloop);
  if (!ready) releaseAll();
  return ready;
}

void dropOperation(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

void pulseStart(const void* ring, uint32_t bytes, const RingRefill&) {
  if (!pulse.stream) return;
  {
    std::lock_guard<std::mutex> lock(pulse.positionMutex);
    pulse.heard = HeardClock{};
  }
  pa_threaded_mainloop_lock(pulse.mainloop);
  pulse.ring = static_cast<const unsigned char*>(ring);
  pulse.ringBytes = bytes;
  pulse.readOffset = 0;
  pulse.bytesHanded.store(0, std::memory_order_release);
  // The server asked for its first bytes while no ring was there: it gets its whole target before
  // it starts, so that playback begins with its buffer full.
  size_t writable = pa_stream_writable_size(pulse.stream);
  if (writable == static_cast<size_t>(-1)) writable = 0;
  if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(pulse.stream)) {
    if (writable < attr->tlength) writable = attr->tlength;
  }
  writeFromRing(pulse.stream, writable, nullptr);
  dropOperation(pa_stream_cork(pulse.stream, 0, nullptr, nullptr));
  pa_threaded_mainloop_unlock(pulse.mainloop);
}

uint32_t pulsePositionBytes() {
  if (!pulse.stream) return 0;
  pa_usec_t usec = 0;
  pa_threaded_mainloop_lock(pulse.mainloop);
  bool playing = pulse.ring != nullptr;
  bool streamUp = pa_stream_get_state(pulse.stream) == PA_STREAM_READY;
  bool timed = streamUp && pa_stream_get_time(pulse.stream, &usec) == 0;
  int64_t now = steadyNowNs();
  if (streamUp && playing && now - pulse.timingAskedAtNs >= timingRefreshNs) {
    pulse.timingAskedAtNs = now;
    dropOperation(pa_stream_update_timing_info(pulse.stream, nullptr, nullptr));
  }
  uint64_t handed = pulse.bytesHanded.load(std::memory_order_acquire);
  pa_threaded_mainloop_unlock(pulse.mainloop);

  std::lock_guard<std::mutex> lock(pulse.positionMutex);
  if (!playing) return 0;
  // Without timing yet (just started) the position holds where it is.
  if (timed && !pulse.heard.serverLost) heardFromServer(pulse.heard, usec, handed);
  if (!streamUp) heardAfterLoss(pulse.heard, now);
  return static_cast<uint32_t>(pulse.heard.bytes);
}

void pulseReset() {
  if (!pulse.stream) return;
  pa_threaded_mainloop_lock(pulse.mainloop);
  // With the main loop locked no write request is under way, so the ring is not read after this.
  pulse.ring = nullptr;
  pulse.ringBytes = 0;
  pulse.readOffset = 0;
  pulse.bytesHanded.store(0, std::memory_order_release);
  if (pa_stream_get_state(pulse.stream) == PA_STREAM_READY) {
    dropOperation(pa_stream_cork(pulse.stream, 1, nullptr, nullptr));
    dropOperation(pa_stream_flush(pulse.stream, nullptr, nullptr));
  }
  pa_threaded_mainloop_unlock(pulse.mainloop);
  std::lock_guard<std::mutex> lock(pulse.positionMutex);
  pulse.heard = HeardClock{};
}

void pulseClose() { releaseAll(); }
}  // namespace

bool pulseServerThere() { return pulse.serverThere; }

uint64_t heardFromServer(HeardClock& clock, uint64_t playbackUsec, uint64_t bytesHanded) {
  uint64_t bytes = soundBytesIn(playbackUsec);
  // The ring's refill takes the heard position as the end of what the server has: it must never
  // run past what was handed on, or a block not yet handed on could be mixed over.
  if (bytes > bytesHanded) bytes = bytesHanded;
  if (bytes > clock.bytes) clock.bytes = bytes;
  return clock.bytes;
}

uint64_t heardAfterLoss(HeardClock& clock, int64_t nowNs) {
  if (!clock.serverLost) {
    clock.serverLost = true;
    clock.lostAtNs = nowNs;
    clock.bytesAtLoss = clock.bytes;
  }
  int64_t elapsed = nowNs > clock.lostAtNs ? nowNs - clock.lostAtNs : 0;
  uint64_t bytes = clock.bytesAtLoss + soundBytesIn(static_cast<uint64_t>(elapsed / 1000));
  if (bytes > clock.bytes) clock.bytes = bytes;
  return clock.bytes;
}

const AudioDevice pulseAudioDevice = {pulseOpen, pulseStart, pulsePositionBytes, pulseReset, pulseClose};
