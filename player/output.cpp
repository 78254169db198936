#include "player/output.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "player/engine.h"
#include "player/mixer.h"
#include "player/player.h"
#include "player/thread_priority.h"

namespace {
constexpr auto pollInterval = std::chrono::milliseconds(5);

bool callbacksInstalled() {
  const ModuleFileCallbacks& c = modulePlayer.fileCallbacks;
  return c.open && c.close && c.read && c.seek && c.tell;
}


void allocateRings() {
  ModulePlayer& p = modulePlayer;
  p.outputRing = static_cast<int16_t*>(std::calloc(static_cast<size_t>(p.ringLength) * 2, sizeof(int16_t)));
  size_t floats = static_cast<size_t>(p.ringLength + p.blockLength) * 2;
  p.mixRingBlock = static_cast<float*>(std::calloc(floats * sizeof(float) + 256, 1));
  auto start = (reinterpret_cast<uintptr_t>(p.mixRingBlock) + 15) & ~uintptr_t{15};
  p.mixRing = reinterpret_cast<float*>(start);
}

// Readers of the position take one record whole; false when no records exist. The record is that
// of the cut ending the block of the song (counted from its start) that holds the frame heard at
// the mixing thread's last poll; the ring block holding that cut is the one the device is in or
// the next, both mixed already.
bool readHeardRecord(const Module* song, PositionRecord* record) {
  const ModulePlayer& p = modulePlayer;
  if (!song || !p.positionRecordsExist.load(std::memory_order_acquire)) return false;
  const auto length = static_cast<uint64_t>(outputBlockLength);
  uint64_t start = p.startFrame.load(std::memory_order_relaxed);
  uint64_t heard = start + p.polledPosition.load(std::memory_order_acquire) / 4;
  uint64_t cut = (heard / length + 1) * length;
  auto block = static_cast<size_t>((cut - start - 1) / length % outputBlockCount);
  *record = unpackPositionRecord(p.positionRecords[block].load(std::memory_order_acquire));
  return true;
}

// The block after the ring, where a stretch that does not fit its block is mixed whole.
float* spareBlock() { return modulePlayer.mixRing + static_cast<size_t>(modulePlayer.ringLength) * 2; }

// At a cut: where the song stands after the ticks begun before it is the record of the ring block
// holding the cut, the one being filled or (after a stretch mixed aside) the next.
void noteCut(const Module* song) {
  ModulePlayer& p = modulePlayer;
  const auto length = static_cast<uint64_t>(p.blockLength);
  if (p.songFrame % length != 0 || p.songFrame <= p.ringStartFrame) return;
  PositionRecord record{static_cast<uint8_t>(song->order), static_cast<uint8_t>(song->row), song->timeMs};
  if ((p.songFrame - p.ringStartFrame - 1) / length == p.blocksFilled) {
    p.positionRecords[p.fillIndex].store(packPositionRecord(record), std::memory_order_release);
  } else {
    p.pendingRecord = packPositionRecord(record);
    p.recordPending = true;
  }
}

// The record a stretch mixed aside has left for the block about to be filled.
void beginBlock() {
  ModulePlayer& p = modulePlayer;
  if (!p.recordPending) return;
  p.positionRecords[p.fillIndex].store(p.pendingRecord, std::memory_order_release);
  p.recordPending = false;
}

void endBlock() {
  ModulePlayer& p = modulePlayer;
  p.fillIndex = (p.fillIndex + 1) % p.blockCount;
  ++p.blocksFilled;
}

// The frames from the song's current frame to the next cut (a tick or a whole number of blocks
// from the song's start); sounds is false for the silent rest of a block after a tick without frames.
struct Stretch {
  int32_t frames;
  bool sounds;
};

// Runs the tick due at the song's current frame, if one is, and returns the stretch up to the next cut.
Stretch beginStretch(Module* song) {
  ModulePlayer& p = modulePlayer;
  auto toBlockEnd = static_cast<int32_t>(p.blockLength - p.songFrame % static_cast<uint64_t>(p.blockLength));
  if (song->samplesLeftInTick == 0) {
    processTick(song);
    song->samplesLeftInTick = song->samplesPerTick;
    // A tick without frames would never end; the rest of the block stays silent and the next
    // block ticks again.
    if (song->samplesLeftInTick <= 0) {
      song->samplesLeftInTick = 0;
      return {toBlockEnd, false};
    }
  }
  return {song->samplesLeftInTick < toBlockEnd ? song->samplesLeftInTick : toBlockEnd, true};
}

// Counts a stretch as played: song time, the tick's remaining frames and the song frame.
void endStretch(Module* song, Stretch stretch) {
  ModulePlayer& p = modulePlayer;
  if (stretch.sounds) {
    song->timeMs += static_cast<int32_t>(static_cast<double>(stretch.frames) *
                                         static_cast<double>(p.mixRateReciprocal) * 1000.0);
    song->samplesLeftInTick -= stretch.frames;
  }
  p.songFrame += static_cast<uint64_t>(stretch.frames);
  noteCut(song);
}

// Mixes a stretch whole into the spare block, hands its first `first` frames to dst (when given)
// and keeps the rest there for the next block.
void mixAside(Stretch stretch, int32_t first, float* dst) {
  float* spare = spareBlock();
  std::memset(spare, 0, sizeof(float) * 2 * static_cast<size_t>(stretch.frames));
  if (stretch.sounds) mixVoices(stretch.frames, spare);
  if (dst) std::memcpy(dst, spare, sizeof(float) * 2 * static_cast<size_t>(first));
  modulePlayer.carriedFrames = stretch.frames - first;
  std::memmove(spare, spare + 2 * static_cast<size_t>(first),
               sizeof(float) * 2 * static_cast<size_t>(modulePlayer.carriedFrames));
}

// Moves the song and the voices on by frames from where they stand, without mixing; a stretch
// that the target cuts in two is mixed aside and its frames from the target on wait for the first
// block. Needs the rings.
void advanceSong(Module* song, uint64_t frames) {
  ModulePlayer& p = modulePlayer;
  const uint64_t target = p.songFrame + frames;
  while (p.songFrame < target) {
    Stretch stretch = beginStretch(song);
    uint64_t left = target - p.songFrame;
    if (static_cast<uint64_t>(stretch.frames) > left) {
      mixAside(stretch, static_cast<int32_t>(left), nullptr);
    } else if (stretch.sounds) {
      advanceVoices(stretch.frames);
    }
    endStretch(song, stretch);
  }
}

// Moves a freshly reset song on to frame, where the ring's first block will start.
void startRingAt(Module* song, uint32_t frame) {
  ModulePlayer& p = modulePlayer;
  p.ringStartFrame = frame;
  p.startFrame.store(frame, std::memory_order_relaxed);
  advanceSong(song, frame);
}

void wakeMixingThread() {
  std::lock_guard<std::mutex> lock(modulePlayer.wakeMutex);
  modulePlayer.wakeRequested = true;
  modulePlayer.wakeSignal.notify_all();
}
}  // namespace

void resetPlayback(Module* song) {
  ModulePlayer& p = modulePlayer;
  p.blockLength = outputBlockLength;
  p.ringLength = outputRingLength;
  p.blockCount = outputBlockCount;
  p.mixRateReciprocal = 1.0f / static_cast<float>(mixRate);

  for (int i = 0; i < voiceCount; ++i) {
    p.voices[i] = Voice{};
    p.voices[i].index = i;
    p.voices[i].step = uint64_t{1} << 32;
  }

  song->nextOrder = -1;
  song->nextRow = -1;
  song->globalVolume = song->initialGlobalVolume;
  song->speed = song->defaultSpeed;
  song->row = 0;
  song->order = 0;
  song->samplesLeftInTick = 0;
  song->tick = 0;
  song->timeMs = 0;
  setBpm(song, song->defaultBpm);
  p.songFrame = 0;
  p.carriedFrames = 0;
  p.ringStartFrame = 0;
  p.blocksFilled = 0;
  p.recordPending = false;
  p.startFrame.store(0, std::memory_order_relaxed);
  p.polledPosition.store(0, std::memory_order_relaxed);

  int channels = song->channelCount < channelCapacity ? song->channelCount : channelCapacity;
  for (int c = 0; c < channels; ++c) {
    p.channels[c] = Channel{};
    p.channels[c].voice = &p.voices[c];
  }

  p.song = song;
  for (auto& record : p.positionRecords) record.store(0, std::memory_order_relaxed);
  p.positionRecordsExist.store(true, std::memory_order_release);
}

uint64_t packPositionRecord(PositionRecord record) {
  return uint64_t{record.order} | (uint64_t{record.row} << 8) |
         (uint64_t{static_cast<uint32_t>(record.timeMs)} << 32);
}

PositionRecord unpackPositionRecord(uint64_t word) {
  PositionRecord record;
  record.order = static_cast<uint8_t>(word);
  record.row = static_cast<uint8_t>(word >> 8);
  record.timeMs = static_cast<int32_t>(static_cast<uint32_t>(word >> 32));
  return record;
}

namespace {
#if defined(__x86_64__) && defined(__GNUC__)
// The conversion below sixteen values at a time, for processors with AVX2.
__attribute__((target("avx2"))) int32_t convertSixteens(const float* in, int16_t* out, int32_t count) {
  const __m256 low = _mm256_set1_ps(-32768.0f);
  const __m256 high = _mm256_set1_ps(32767.0f);
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m256 a = _mm256_loadu_ps(in + i);
    __m256 b = _mm256_loadu_ps(in + i + 8);
    a = _mm256_and_ps(_mm256_cmp_ps(a, a, _CMP_ORD_Q), _mm256_min_ps(_mm256_max_ps(a, low), high));
    b = _mm256_and_ps(_mm256_cmp_ps(b, b, _CMP_ORD_Q), _mm256_min_ps(_mm256_max_ps(b, low), high));
    // Packing works within 128-bit halves; the permutation puts the four quarters back in order.
    __m256i packed = _mm256_packs_epi32(_mm256_cvtps_epi32(a), _mm256_cvtps_epi32(b));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return i;
}

const bool convertWithAvx2 = __builtin_cpu_supports("avx2");
#endif
}  // namespace

void convertMixedSamples(const float* in, int16_t* out, int32_t count) {
  int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (convertWithAvx2) i = convertSixteens(in, out, count);
#endif
#if defined(__SSE2__)
  // Eight values at a time with the same rounding (the current mode, ties to even by default) and
  // the same clamping as the loop below; the clamp comes first so that the 32-bit conversion never
  // sees a value out of its range, and NaN becomes 0 as below.
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  for (; i + 8 <= count; i += 8) {
    __m128 a = _mm_loadu_ps(in + i);
    __m128 b = _mm_loadu_ps(in + i + 4);
    a = _mm_and_ps(_mm_cmpord_ps(a, a), _mm_min_ps(_mm_max_ps(a, low), high));
    b = _mm_and_ps(_mm_cmpord_ps(b, b), _mm_min_ps(_mm_max_ps(b, low), high));
    __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
#endif
  for (; i < count; ++i) {
    float v = in[i];
    // Clamping first keeps the conversion defined for any float; it gives the same result as
    // rounding first because the bounds are whole numbers. NaN has no nearest integer: it is silence.
    v = v < -32768.0f ? -32768.0f : (v > 32767.0f ? 32767.0f : v);
    out[i] = v == v ? static_cast<int16_t>(std::lrintf(v)) : int16_t{0};
  }
}

void fillBlock() {
  ModulePlayer& p = modulePlayer;
  Module* song = p.song;
  float* block = p.mixRing + static_cast<size_t>(p.fillIndex) * p.blockLength * 2;
  std::memset(block, 0, sizeof(float) * 2 * static_cast<size_t>(p.blockLength));

  beginBlock();
  int32_t done = p.carriedFrames;
  std::memcpy(block, spareBlock(), sizeof(float) * 2 * static_cast<size_t>(done));
  p.carriedFrames = 0;
  while (done < p.blockLength) {
    Stretch stretch = beginStretch(song);
    int32_t room = p.blockLength - done;
    float* dst = block + 2 * static_cast<size_t>(done);
    if (stretch.frames > room) {
      mixAside(stretch, room, dst);
      done = p.blockLength;
    } else {
      if (stretch.sounds) mixVoices(stretch.frames, dst);
      done += stretch.frames;
    }
    endStretch(song, stretch);
  }

  convertMixedSamples(block, p.outputRing + static_cast<size_t>(p.fillIndex) * p.blockLength * 2, 2 * p.blockLength);
  endBlock();
}

void refillPlayedBlocks() {
  ModulePlayer& p = modulePlayer;
  // Nothing plays before a start or after a stop (the rings are gone).
  if (!p.outputRing || !p.deviceOpen) return;
  // The device counts bytes in 32 bits; adding the difference keeps an unwrapped count, so the
  // block the device is in stays right when its counter wraps after about 6.8 hours.
  uint32_t bytes = p.device->positionBytes();
  p.devicePosition += static_cast<uint32_t>(bytes - p.lastDeviceBytes);
  p.lastDeviceBytes = bytes;
  auto playing = static_cast<int32_t>(((p.devicePosition / 4) % static_cast<uint64_t>(p.ringLength)) /
                                      static_cast<uint64_t>(p.blockLength));
  while (p.fillIndex != playing) {
    p.blockInProgress.store(true, std::memory_order_release);
    fillBlock();
    p.currentBlock.store((p.currentBlock.load(std::memory_order_relaxed) + 1) % p.blockCount,
                         std::memory_order_release);
    p.blockInProgress.store(false, std::memory_order_release);
  }
  // Published once the blocks the device has reached are mixed, with their records.
  p.polledPosition.store(p.devicePosition, std::memory_order_release);
}

namespace {
// The refill a device without the mixing thread calls: where the new sound ends is where the next
// block to mix begins.
uint32_t refillForDevice() {
  refillPlayedBlocks();
  const ModulePlayer& p = modulePlayer;
  return static_cast<uint32_t>(p.fillIndex) * static_cast<uint32_t>(p.blockLength) * 4;
}
}  // namespace

void mixingThread() {
  raiseCurrentThreadPriority();
  ModulePlayer& p = modulePlayer;
  while (!p.stopRequested.load(std::memory_order_acquire)) {
    refillPlayedBlocks();

    std::unique_lock<std::mutex> lock(p.wakeMutex);
    ++p.pollCount;
    p.polling = false;
    p.pollSignal.notify_all();
    p.wakeSignal.wait_for(lock, pollInterval,
                          [&] { return p.wakeRequested || p.stopRequested.load(std::memory_order_acquire); });
    p.wakeRequested = false;
    p.polling = true;
  }
  std::lock_guard<std::mutex> lock(p.wakeMutex);
  p.polling = false;
  p.threadFinished.store(true, std::memory_order_release);
  p.pollSignal.notify_all();
}

void waitForMixingThread() {
  ModulePlayer& p = modulePlayer;
  std::unique_lock<std::mutex> lock(p.wakeMutex);
  if (p.threadFinished.load(std::memory_order_acquire)) return;
  // A poll under way may have read the position before the caller moved the device on.
  uint64_t target = p.pollCount + (p.polling ? 2 : 1);
  p.wakeRequested = true;
  p.wakeSignal.notify_all();
  p.pollSignal.wait(lock, [&] { return p.pollCount >= target || p.threadFinished.load(std::memory_order_acquire); });
}

bool playModule(Module* song) { return playModuleFrom(song, 0); }

bool playModuleFrom(Module* song, uint32_t frame) {
  if (!song) return false;
  stopModule();
  if (!callbacksInstalled()) return false;
  resetPlayback(song);

  ModulePlayer& p = modulePlayer;
  if (!p.device || !p.device->open()) return false;
  p.deviceOpen = true;
  allocateRings();
  startRingAt(song, frame);
  do {
    fillBlock();
  } while (p.fillIndex != 0);

  p.devicePosition = 0;
  p.lastDeviceBytes = 0;
  p.device->start(p.outputRing, static_cast<uint32_t>(p.ringLength) * 4,
                  RingRefill{static_cast<uint32_t>(p.blockLength) * 4, refillForDevice});
  p.devicePlaying.store(true, std::memory_order_release);

  p.stopRequested.store(false, std::memory_order_release);
  p.wakeRequested = false;
  p.polling = true;
#if DEMO_NO_MIXING_THREAD
  // The device's own timers call the refill it was handed; with no thread there is nothing to wait for.
  p.threadFinished.store(true, std::memory_order_release);
#else
  p.threadFinished.store(false, std::memory_order_release);
  p.mixingThread = std::thread(mixingThread);
#endif
  return true;
}

bool stopModule() {
  ModulePlayer& p = modulePlayer;
  p.stopRequested.store(true, std::memory_order_release);
  wakeMixingThread();
  if (p.mixingThread.joinable()) p.mixingThread.join();

  std::free(p.mixRingBlock);
  p.mixRingBlock = nullptr;
  p.mixRing = nullptr;
  if (p.outputRing) {
    // The device must stop reading the ring before it goes.
    p.devicePlaying.store(false, std::memory_order_release);
    if (p.deviceOpen) p.device->reset();
    std::free(p.outputRing);
    p.outputRing = nullptr;
  }
  p.song = nullptr;
  p.positionRecordsExist.store(false, std::memory_order_release);
  for (auto& record : p.positionRecords) record.store(0, std::memory_order_relaxed);
  if (p.deviceOpen) {
    p.device->close();
    p.deviceOpen = false;
  }
  p.fillIndex = 0;
  p.carriedFrames = 0;
  p.currentBlock.store(0, std::memory_order_release);
  return true;
}

bool freeModule(Module* song) {
  if (!song) return false;
  stopModule();
  releaseModule(song);
  return true;
}

bool prepareOfflineOutput(Module* song) {
  if (!song) return false;
  stopModule();
  resetPlayback(song);
  allocateRings();
  return true;
}

bool seekSong(Module* song, uint32_t frame) {
  if (!prepareOfflineOutput(song)) return false;
  startRingAt(song, frame);
  return true;
}

const int16_t* renderNextBlock() {
  ModulePlayer& p = modulePlayer;
  int32_t index = p.fillIndex;
  fillBlock();
  return p.outputRing + static_cast<size_t>(index) * p.blockLength * 2;
}

PositionRecord skipNextBlock() {
  ModulePlayer& p = modulePlayer;
  beginBlock();
  // Frames carried over from the last block are mixed already; the block only has to reach past them.
  int32_t carried = p.carriedFrames;
  p.carriedFrames = 0;
  advanceSong(p.song, static_cast<uint64_t>(p.blockLength - carried));
  PositionRecord record = unpackPositionRecord(p.positionRecords[p.fillIndex].load(std::memory_order_relaxed));
  endBlock();
  return record;
}

int getModuleOrder(Module* song) {
  PositionRecord record;
  return readHeardRecord(song, &record) ? record.order : 0;
}

int getModuleRow(Module* song) {
  PositionRecord record;
  return readHeardRecord(song, &record) ? record.row : 0;
}

int getModuleTimeMs(Module* song) {
  PositionRecord record;
  return readHeardRecord(song, &record) ? record.timeMs : 0;
}

uint32_t getModuleFrame(Module* song) {
  const ModulePlayer& p = modulePlayer;
  if (!song || !p.devicePlaying.load(std::memory_order_acquire)) return 0;
  // The device's counter is 32 bits; the position of the last poll tells how often it wrapped.
  // It is read first: the device only moves on after it. A counter behind the poll (a stop racing
  // this query has reset the device) counts as the poll's position.
  uint64_t polled = p.polledPosition.load(std::memory_order_acquire);
  uint32_t ahead = p.device->positionBytes() - static_cast<uint32_t>(polled);
  uint64_t played = polled + (ahead < 0x80000000u ? ahead : 0);
  return p.startFrame.load(std::memory_order_relaxed) + static_cast<uint32_t>(played / 4);
}

uint32_t songFrameAtMs(int32_t songMs) {
  return songMs > 0 ? static_cast<uint32_t>(int64_t{songMs} * 441 / 10) : 0;
}

int getChannel0Instrument(Module* song) {
  if (!song) return 0;
  // Order and row come from one record: two separate reads could straddle a block change.
  PositionRecord record{0, 0, 0};
  readHeardRecord(song, &record);
  return channel0InstrumentAt(song, record);
}

int channel0InstrumentAt(const Module* song, PositionRecord record) {
  int pattern = song->orderTable[record.order];
  // The song need not be the one playing, so the cell is looked up only where it exists.
  if (pattern >= song->patternCount || song->channelCount < 1) return 0;
  const Pattern& cells = song->patterns[pattern];
  if (record.row >= cells.rows || !cells.cells) return 0;
  return cells.cells[static_cast<size_t>(record.row) * song->channelCount].instrument;
}
