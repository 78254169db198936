// heard_sync_probe --monitor SOURCE --reference REF.wav --from FRAME --seconds S [--device platform|pulse|sdl]
//                  [--expect-output server|sdl|none] [--within MS] [--lead-at-least MS] [--lead-at-most MS]
// (the limits apply to the median of reported less heard)
// heard_sync_probe --from FRAME --seconds S [--expect-output ...] [--open-within MS] [--keeps-pace 1]
// Plays the embedded song from FRAME through a real audio device while recording the sound server's
// monitor of the sink it plays on, and every few milliseconds notes, at one moment, the song frame
// the player reports as heard and the frame of the recording the monitor carries (the record
// stream's time on the server's clock). The recording is aligned with REF.wav (xmrender's render
// from FRAME) by exact sample match around each moment, which tells the song frame truly heard
// then. Without --monitor it only plays: the position must never go back, and with --keeps-pace it
// must move on at the pace of the clock over the last second (whatever became of the server).
// Prints the figures; exits 1 when a limit given is not met, 2 on a usage or set-up error.
// HEARD_SYNC_DUMP set in the environment lists every moment on standard error: the recording's
// frame, the reported song frame and the song frame found there (-1: none).
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "player/audio_device.h"
#include "player/audio_device_linux.h"
#include "player/audio_device_pulse.h"
#include "player/audio_device_sdl.h"
#include "player/output.h"
#include "player/player.h"
#include "player/wav_reader.h"

namespace {
constexpr double framesPerMs = 44.1;

struct Options {
  std::string monitor, reference, device = "platform", expectOutput;
  uint32_t from = 0;
  double seconds = 8.0;
  double within = -1.0, leadAtLeast = -1.0, leadAtMost = -1.0, openWithin = -1.0;
  bool keepsPace = false;
};

struct Recorder {
  pa_threaded_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::vector<int16_t> samples;  // interleaved; holes reported by the server are kept as silence
};
Recorder recorder;

void signalRecorder(void*) { pa_threaded_mainloop_signal(recorder.mainloop, 0); }

void readMonitor(pa_stream* stream, size_t, void*) {
  const void* data = nullptr;
  size_t bytes = 0;
  while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    size_t start = recorder.samples.size();
    recorder.samples.resize(start + bytes / 2);
    if (data) std::memcpy(recorder.samples.data() + start, data, bytes / 2 * 2);
    pa_stream_drop(stream);
  }
}

bool fail(const char* what) {
  std::fprintf(stderr, "heard_sync_probe: %s\n", what);
  return false;
}

bool startRecorder(const std::string& source) {
  recorder.mainloop = pa_threaded_mainloop_new();
  recorder.context = pa_context_new(pa_threaded_mainloop_get_api(recorder.mainloop), "heard sync probe");
  pa_context_set_state_callback(recorder.context, [](pa_context*, void*) { signalRecorder(nullptr); }, nullptr);
  if (pa_context_connect(recorder.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return fail("no sound server to record from");
  pa_threaded_mainloop_start(recorder.mainloop);
  pa_threaded_mainloop_lock(recorder.mainloop);
  while (PA_CONTEXT_IS_GOOD(pa_context_get_state(recorder.context)) &&
         pa_context_get_state(recorder.context) != PA_CONTEXT_READY) {
    pa_threaded_mainloop_wait(recorder.mainloop);
  }
  bool ok = pa_context_get_state(recorder.context) == PA_CONTEXT_READY;
  if (ok) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
    recorder.stream = pa_stream_new(recorder.context, "monitor", &spec, nullptr);
    pa_stream_set_state_callback(recorder.stream, [](pa_stream*, void*) { signalRecorder(nullptr); }, nullptr);
    pa_stream_set_read_callback(recorder.stream, readMonitor, nullptr);
    pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                        static_cast<uint32_t>(-1), static_cast<uint32_t>(pa_usec_to_bytes(10000, &spec))};
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                PA_STREAM_ADJUST_LATENCY | PA_STREAM_NOT_MONOTONIC);
    ok = pa_stream_connect_record(recorder.stream, source.c_str(), &attr, flags) == 0;
    while (ok && PA_STREAM_IS_GOOD(pa_stream_get_state(recorder.stream)) &&
           pa_stream_get_state(recorder.stream) != PA_STREAM_READY) {
      pa_threaded_mainloop_wait(recorder.mainloop);
    }
    ok = ok && pa_stream_get_state(recorder.stream) == PA_STREAM_READY;
  }
  pa_threaded_mainloop_unlock(recorder.mainloop);
  return ok || fail("the monitor cannot be recorded");
}

void stopRecorder() {
  pa_threaded_mainloop_lock(recorder.mainloop);
  if (recorder.stream) pa_stream_disconnect(recorder.stream);
  pa_context_disconnect(recorder.context);
  pa_threaded_mainloop_unlock(recorder.mainloop);
  pa_threaded_mainloop_stop(recorder.mainloop);
  if (recorder.stream) pa_stream_unref(recorder.stream);
  pa_context_unref(recorder.context);
  pa_threaded_mainloop_free(recorder.mainloop);
}

// One moment: the frame of the recording the monitor carries and the song frame reported as heard.
struct Moment {
  double recordFrame;
  uint32_t reportedFrame;
};

// Samples moments until the time is up; a moment whose two readings lay apart (the thread was
// preempted between them) is left out.
std::vector<Moment> sampleMoments(Module* song, double seconds) {
  std::vector<Moment> moments;
  // The null sink starts by rendering ahead in long blocks, while the server's clocks for both
  // streams settle; the first seconds are left out.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    auto before = std::chrono::steady_clock::now();
    pa_usec_t usec = 0;
    pa_threaded_mainloop_lock(recorder.mainloop);
    int timed = pa_stream_get_time(recorder.stream, &usec);
    // Fresh timing for the next moment, as the device asks for its own.
    if (pa_operation* o = pa_stream_update_timing_info(recorder.stream, nullptr, nullptr)) pa_operation_unref(o);
    pa_threaded_mainloop_unlock(recorder.mainloop);
    uint32_t reported = getModuleFrame(song);
    auto after = std::chrono::steady_clock::now();
    if (timed != 0 || after - before > std::chrono::microseconds(1500)) continue;
    moments.push_back({static_cast<double>(usec) * 44100.0 / 1e6, reported});
  }
  return moments;
}

// The song frame whose reference samples equal the recording's window at recordFrame exactly,
// nearest to guess within half a second; -1 when none (a gap in the recording, silence) or when
// two differ in so short a span that the match is unsure.
int64_t songFrameAt(const std::vector<int16_t>& recording, const std::vector<int16_t>& reference, uint32_t from,
                    int64_t recordFrame, int64_t guess) {
  constexpr int64_t window = 2048;
  constexpr int64_t reach = 22050;
  if (recordFrame < 0 || (recordFrame + window) * 2 > static_cast<int64_t>(recording.size())) return -1;
  const int16_t* rec = recording.data() + recordFrame * 2;
  int64_t loudness = 0;
  for (int64_t i = 0; i < window * 2; ++i) loudness += std::abs(rec[i]);
  if (loudness < window * 2 * 64) return -1;
  int64_t best = -1;
  int found = 0;
  int64_t first = std::max<int64_t>(guess - reach, from);
  int64_t last = std::min<int64_t>(guess + reach, from + static_cast<int64_t>(reference.size() / 2) - window);
  for (int64_t s = first; s <= last; ++s) {
    const int16_t* ref = reference.data() + (s - from) * 2;
    if (ref[0] != rec[0] || std::memcmp(ref, rec, window * 4) != 0) continue;
    ++found;
    if (best < 0 || std::llabs(s - guess) < std::llabs(best - guess)) best = s;
  }
  return found == 1 ? best : -1;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--monitor") o.monitor = value;
    else if (key == "--reference") o.reference = value;
    else if (key == "--device") o.device = value;
    else if (key == "--expect-output") o.expectOutput = value;
    else if (key == "--from") o.from = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    else if (key == "--seconds") o.seconds = std::atof(value);
    else if (key == "--within") o.within = std::atof(value);
    else if (key == "--lead-at-least") o.leadAtLeast = std::atof(value);
    else if (key == "--lead-at-most") o.leadAtMost = std::atof(value);
    else if (key == "--open-within") o.openWithin = std::atof(value);
    else if (key == "--keeps-pace") o.keepsPace = std::atoi(value) != 0;
    else return false;
  }
  return argc % 2 == 1 && o.monitor.empty() == o.reference.empty();
}

const char* outputName(LinuxAudioOutput output) {
  return output == LinuxAudioOutput::soundServer ? "server" : output == LinuxAudioOutput::sdl ? "sdl" : "none";
}
const AudioDevice* chosenDevice(const Options& o) {
  return o.device == "pulse" ? &pulseAudioDevice : o.device == "sdl" ? &sdlAudioDevice : &platformAudioDevice;
}

const char* playedThrough(const Options& o, const AudioDevice* device) {
  return device == &platformAudioDevice ? outputName(linuxAudioOutput()) : o.device.c_str();
}

// Plays without recording: how fast the device opens, and where the heard position goes.
int playOnly(const Options& o) {
  const AudioDevice* device = chosenDevice(o);
  installAudioDevice(device);
  installModuleFileCallbacks();
  Module* song = loadModule();
  if (!song) return fail("the song does not load"), 2;
  auto opening = std::chrono::steady_clock::now();
  bool playing = playModuleFrom(song, o.from);
  double openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opening).count();
  const char* output = playing ? playedThrough(o, device) : "none";
  std::printf("device %s, started in %.0f ms\n", output, openMs);
  bool ok = true;
  if (!o.expectOutput.empty() && o.expectOutput != output) {
    std::printf("FAIL: played through %s, not %s\n", output, o.expectOutput.c_str());
    ok = false;
  }
  if (o.openWithin >= 0 && openMs > o.openWithin) {
    std::printf("FAIL: the start took longer than %.0f ms\n", o.openWithin);
    ok = false;
  }
  struct Reading {
    std::chrono::steady_clock::time_point at;
    uint32_t frame;
  };
  std::vector<Reading> readings;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
  while (std::chrono::steady_clock::now() < end) {
    readings.push_back({std::chrono::steady_clock::now(), getModuleFrame(song)});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  freeModule(song);
  if (o.keepsPace) {
    size_t backs = 0;
    for (size_t i = 1; i < readings.size(); ++i) backs += readings[i].frame < readings[i - 1].frame ? 1 : 0;
    if (backs > 0) {
      std::printf("FAIL: the heard position went back %zu times\n", backs);
      ok = false;
    }
    size_t last = readings.size() - 1, first = last;
    while (first > 0 && readings[last].at - readings[first].at < std::chrono::seconds(1)) --first;
    double seconds = std::chrono::duration<double>(readings[last].at - readings[first].at).count();
    double pace = (readings[last].frame - readings[first].frame) / 44100.0 / seconds;
    std::printf("over the last second the song moved on %.3f seconds a second\n", pace);
    if (pace < 0.8 || pace > 1.2) {
      std::printf("FAIL: the song does not keep the pace of the clock\n");
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: see the head of heard_sync_probe.cpp\n");
    return 2;
  }
  if (o.monitor.empty()) return playOnly(o);
  std::vector<int16_t> reference;
  std::string error;
  if (!readWavFile(o.reference.c_str(), reference, error)) return fail(error.c_str()), 2;
  // The latency asked for is the played stream's: the recorder keeps its own short fragments.
  const char* latency = std::getenv("PULSE_LATENCY_MSEC");
  std::string asked = latency ? latency : "";
  unsetenv("PULSE_LATENCY_MSEC");
  if (!startRecorder(o.monitor)) return 2;
  if (latency) setenv("PULSE_LATENCY_MSEC", asked.c_str(), 1);

  const AudioDevice* device = chosenDevice(o);
  installAudioDevice(device);
  installModuleFileCallbacks();
  Module* song = loadModule();
  if (!song || !playModuleFrom(song, o.from)) {
    stopRecorder();
    return fail("the song does not play"), 1;
  }
  const char* output = playedThrough(o, device);
  std::vector<Moment> moments = sampleMoments(song, o.seconds);
  freeModule(song);
  stopRecorder();

  std::vector<double> errors;  // reported less heard, in ms: above 0 the pictures lead the sound
  for (const Moment& m : moments) {
    auto recordFrame = static_cast<int64_t>(std::floor(m.recordFrame));
    int64_t heard = songFrameAt(recorder.samples, reference, o.from, recordFrame, m.reportedFrame);
    if (std::getenv("HEARD_SYNC_DUMP"))
      std::fprintf(stderr, "%.1f %u %lld\n", m.recordFrame, m.reportedFrame, static_cast<long long>(heard));
    if (heard >= 0) errors.push_back((static_cast<double>(m.reportedFrame) - static_cast<double>(heard) -
                                      (m.recordFrame - static_cast<double>(recordFrame))) / framesPerMs);
  }
  std::printf("device %s, %zu moments, %zu matched the reference exactly\n", output, moments.size(), errors.size());
  bool ok = true;
  if (!o.expectOutput.empty() && o.expectOutput != output) {
    std::printf("FAIL: played through %s, not %s\n", output, o.expectOutput.c_str());
    ok = false;
  }
  // Moments of silence, and of gaps where a busy machine made the server run dry, find no match.
  if (errors.size() < 100) {
    std::printf("FAIL: fewer than 100 moments found in the recording\n");
    return 1;
  }
  std::vector<double> sorted = errors;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double share) { return sorted[static_cast<size_t>(share * static_cast<double>(sorted.size() - 1))]; };
  double median = at(0.5);
  std::printf("reported minus heard: min %.2f ms, 5%% %.2f ms, median %.2f ms, 95%% %.2f ms, max %.2f ms\n",
              sorted.front(), at(0.05), median, at(0.95), sorted.back());
  // Single moments stray on a busy machine (a preempted probe, a server running late); the
  // position is judged by the typical moment, and the share within the limit is told.
  if (o.within >= 0) {
    size_t inside = 0;
    for (double e : errors) inside += std::fabs(e) <= o.within ? 1 : 0;
    std::printf("%zu of %zu within %.1f ms\n", inside, errors.size(), o.within);
    if (std::fabs(median) > o.within) {
      std::printf("FAIL: the reported position strays more than %.1f ms from the heard one\n", o.within);
      ok = false;
    }
  }
  if (o.leadAtLeast >= 0 && median < o.leadAtLeast) {
    std::printf("FAIL: a lead of %.2f ms, less than %.1f ms\n", median, o.leadAtLeast);
    ok = false;
  }
  if (o.leadAtMost >= 0 && median > o.leadAtMost) {
    std::printf("FAIL: a lead of %.2f ms, more than %.1f ms\n", median, o.leadAtMost);
    ok = false;
  }
  return ok ? 0 : 1;
}
