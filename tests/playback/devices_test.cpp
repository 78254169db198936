// The in-memory device, the WAV writer and reader, and the SDL device (with SDL's file-writing driver).
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "player/audio_device_memory.h"
#include "player/audio_device_pulse.h"
#include "player/audio_device_sdl.h"
#include "player/wav_reader.h"
#include "player/wav_writer.h"

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// Little-endian 32-bit read at a byte offset; the top byte is widened to uint32_t before its shift
// by 24, so a byte of 0x80 or more does not overflow int. Bytes 0x30 0x00 0x00 0x00 give 48.
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Test processes run side by side, so every name carries the process id.
std::string tempPath(const char* name) { return ::testing::TempDir() + std::to_string(getpid()) + "_" + name; }

// Three stereo frames are 12 bytes of sound, so the file is the 44-byte header plus 12. The RIFF
// size counts everything after its own 8 bytes, 36 + 12, and the byte rate is 44100 frames times 4
// bytes, 176400.
TEST(WavWriter, WritesACanonicalStereo16BitHeaderAndLittleEndianData) {
  const int16_t frames[] = {1, -1, 0x1234, -32768, 32767, 0};
  std::string path = tempPath("three_frames.wav");
  ASSERT_TRUE(writeWavFile(path.c_str(), frames, 3));
  std::vector<unsigned char> b = readFile(path);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le32(b, 4), 36u + 12u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(b[20] | (b[21] << 8), 1);        // PCM
  EXPECT_EQ(b[22] | (b[23] << 8), 2);        // channels
  EXPECT_EQ(le32(b, 24), 44100u);            // frames per second
  EXPECT_EQ(le32(b, 28), 176400u);           // bytes per second
  EXPECT_EQ(b[32] | (b[33] << 8), 4);        // bytes per frame
  EXPECT_EQ(b[34] | (b[35] << 8), 16);       // bits
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le32(b, 40), 12u);
  // Each sample is low byte first: 1 is 01 00, -1 is FF FF, 0x1234 is 34 12, -32768 is 00 80 and
  // 32767 is FF 7F.
  const unsigned char data[] = {1, 0, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(data), std::end(data), b.begin() + 44));
  std::remove(path.c_str());
}

TEST(WavWriter, StreamedPiecesMakeOneFileAndFailuresLeaveNone) {
  std::string path = tempPath("streamed.wav");
  WavWriter writer;
  ASSERT_TRUE(openWavWriter(writer, path.c_str()));
  // 2000 samples are 1000 stereo frames; appending 1000 then 500 frames gives 1500 × 4 = 6000 data
  // bytes, which finishing must write into the header.
  std::vector<int16_t> piece(2000, 7);
  ASSERT_TRUE(appendWavFrames(writer, piece.data(), 1000));
  ASSERT_TRUE(appendWavFrames(writer, piece.data(), 500));
  ASSERT_TRUE(finishWavWriter(writer));
  std::vector<unsigned char> b = readFile(path);
  EXPECT_EQ(le32(b, 40), 6000u);
  EXPECT_EQ(b.size(), 44u + 6000u);

  // Reopening the same path and abandoning it must leave no file, neither a partial one nor the
  // earlier finished one.
  ASSERT_TRUE(openWavWriter(writer, path.c_str()));
  appendWavFrames(writer, piece.data(), 10);
  abandonWavWriter(writer);
  EXPECT_FALSE(fileExists(path));

  std::string unwritable = tempPath("no_such_folder/out.wav");
  EXPECT_FALSE(writeWavFile(unwritable.c_str(), piece.data(), 10));
  EXPECT_FALSE(fileExists(unwritable));
  // A folder in the way is reported, and the folder is left alone.
  EXPECT_FALSE(writeWavFile(::testing::TempDir().c_str(), piece.data(), 10));
  EXPECT_TRUE(fileExists(::testing::TempDir()));
}

// Encodes v in the given number of bytes, lowest first; the char cast keeps the low 8 bits of each
// shift, so le(0x8000, 2) is 00 80.
std::string le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// A RIFF chunk is the four-character id, the body length as 4 bytes, then the body. No pad byte is
// added, so a caller must append one after an odd body.
std::string chunk(const char* id, const std::string& body) { return id + le(body.size(), 4) + body; }

// Block align is bytes per frame and the byte rate is rate times align; stereo 16-bit at 44100
// gives align 4 and 176400 bytes a second.
std::string fmtChunk(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = channels * bits / 8;
  return chunk("fmt ", le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2));
}

// The RIFF size counts the WAVE tag and all chunks, which is the file length minus the 8 bytes of
// the RIFF tag and the size itself.
std::string riff(const std::string& chunks) { return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks; }

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(WavReader, ReadsTheWritersFilesAndDataBehindOtherChunks) {
  const int16_t frames[] = {1, -1, 0x1234, -32768, 32767, 0};
  std::string path = tempPath("read_back.wav");
  ASSERT_TRUE(writeWavFile(path.c_str(), frames, 3));
  std::vector<int16_t> read;
  std::string error;
  ASSERT_TRUE(readWavFile(path.c_str(), read, error)) << error;
  EXPECT_EQ(read, std::vector<int16_t>(std::begin(frames), std::end(frames)));

  // Other writers put chunks before the sound (an odd one padded to even) and may add some after.
  writeBytes(path, riff(chunk("LIST", "INFOISFT") + fmtChunk(1, 2, 44100, 16) + chunk("odd ", "x") + '\0' +
                        chunk("data", le(0x8000, 2) + le(7, 2)) + chunk("tail", "")));
  ASSERT_TRUE(readWavFile(path.c_str(), read, error)) << error;
  // 0x8000 read as a signed 16-bit sample is -32768; the LIST, odd and tail chunks add nothing to
  // the sound.
  EXPECT_EQ(read, (std::vector<int16_t>{-32768, 7}));
  std::remove(path.c_str());
}

TEST(WavReader, RefusesWhatIsNotWholeStereo16BitSoundAt44100) {
  const std::string fmt = fmtChunk(1, 2, 44100, 16), twoFrames = chunk("data", std::string(8, '\1'));
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Each reason is looked for as a substring of the error. The RIFF head is 12 bytes and the
  // format chunk 8 + 16 = 24, so "data cut short" keeps the data chunk's 8-byte head and 6 of its
  // 8 bytes, and "chunk head cut short" keeps only 6 bytes of the format chunk's head.
  const Case cases[] = {
      {"empty", "", "not a WAV file"},
      {"other RIFF", "RIFF" + le(4, 4) + "AVI ", "not a WAV file"},
      {"header only", riff(""), "no data chunk"},
      {"no data", riff(fmt), "no data chunk"},
      {"data first", riff(twoFrames + fmt), "data chunk before the format chunk"},
      {"data cut short", riff(fmt + twoFrames).substr(0, 12 + fmt.size() + 8 + 6), "cut short"},
      {"chunk head cut short", riff(fmt).substr(0, 12 + 6), "no data chunk"},
      {"format cut short", riff(chunk("fmt ", std::string(14, '\0')) + twoFrames), "format chunk too short"},
      {"mono", riff(fmtChunk(1, 1, 44100, 16) + twoFrames), "format 1, 1 channels, 44100 Hz, 16 bits"},
      {"48 kHz", riff(fmtChunk(1, 2, 48000, 16) + twoFrames), "48000 Hz"},
      {"8-bit", riff(fmtChunk(1, 2, 44100, 8) + twoFrames), "8 bits"},
      {"float", riff(fmtChunk(3, 2, 44100, 16) + twoFrames), "format 3"},
      {"half a frame", riff(fmt + chunk("data", std::string(6, '\1'))), "data not ending on a whole frame"},
  };
  std::string path = tempPath("malformed.wav");
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    std::vector<int16_t> read{1, 2};
    std::string error;
    EXPECT_FALSE(readWavFile(path.c_str(), read, error)) << c.name;
    EXPECT_TRUE(read.empty()) << c.name;
    // rfind from position 0 can only match a prefix, so the message must begin with the path and a
    // colon.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  std::remove(path.c_str());

  // The file has been removed, so a missing path must give exactly the path followed by " cannot
  // be read"; a folder is refused with the same words.
  std::vector<int16_t> read;
  std::string error;
  EXPECT_FALSE(readWavFile(path.c_str(), read, error));
  EXPECT_EQ(error, path + " cannot be read");
  EXPECT_FALSE(readWavFile(::testing::TempDir().c_str(), read, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST(MemoryDevice, PlaysTheRingInOrderAcrossItsEndAndCountsBytes) {
  resetMemoryAudioDevice();
  // 40 samples are 20 stereo frames, 80 bytes, each sample equal to its index, so the capture
  // shows where the read point stood.
  std::vector<int16_t> ring(40);
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int16_t>(i);
  ASSERT_TRUE(memoryAudioDevice.open());
  EXPECT_TRUE(memoryAudioDeviceIsOpen());
  memoryAudioDevice.start(ring.data(), 80, RingRefill{});
  EXPECT_TRUE(memoryAudioDeviceIsPlaying());
  playMemoryAudioDevice(15);
  playMemoryAudioDevice(10);  // crosses the ring's end (20 frames)
  // Playing counts frames: 15 + 10 = 25 frames are 100 bytes, and 50 samples are kept.
  EXPECT_EQ(memoryAudioDevice.positionBytes(), 100u);
  const std::vector<int16_t>& kept = memoryAudioDeviceCapture();
  ASSERT_EQ(kept.size(), 50u);
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], static_cast<int16_t>(i % 40)) << i;

  // A skip moves counter and read point together without keeping anything.
  skipMemoryAudioDevice(8);
  // Skipping counts bytes. 8 bytes are 2 frames, which move the read point from frame 25 to 27,
  // ring frame 7 (samples 14 and 15). One more frame brings the counter to 100 + 8 + 4 = 112.
  playMemoryAudioDevice(1);
  EXPECT_EQ(kept.size(), 52u);
  EXPECT_EQ(kept[50], 14);
  EXPECT_EQ(memoryAudioDevicePosition(), 112u);

  std::string path = tempPath("memory_device.wav");
  ASSERT_TRUE(saveMemoryAudioDeviceCapture(path.c_str()));
  EXPECT_EQ(readFile(path).size(), 44u + 104u);
  std::remove(path.c_str());

  // Reset stops playback and rewinds the counter but keeps the capture, so kept still holds 52
  // samples afterwards.
  memoryAudioDevice.reset();
  EXPECT_FALSE(memoryAudioDeviceIsPlaying());
  EXPECT_EQ(memoryAudioDevice.positionBytes(), 0u);
  playMemoryAudioDevice(5);  // nothing to play from
  EXPECT_EQ(kept.size(), 52u);
  memoryAudioDevice.close();
  EXPECT_FALSE(memoryAudioDeviceIsOpen());
}

TEST(MemoryDevice, CounterWrapsAt32Bits) {
  resetMemoryAudioDevice();
  std::vector<int16_t> ring(2 * 100);
  ASSERT_TRUE(memoryAudioDevice.open());
  // A 400-byte ring. Skipping 0xFFFFFFF0 bytes and then playing 8 frames (32 bytes) reaches
  // 0x1_0000_0010, which the 32-bit position reports as 0x10.
  memoryAudioDevice.start(ring.data(), 400, RingRefill{});
  skipMemoryAudioDevice(0xFFFFFFF0u);
  playMemoryAudioDevice(8);
  EXPECT_EQ(memoryAudioDevicePosition(), 0x10u);
  resetMemoryAudioDevice();
}

TEST(MemoryDevice, OpenCanBeMadeToFail) {
  resetMemoryAudioDevice();
  setMemoryAudioDeviceOpenFails(true);
  EXPECT_FALSE(memoryAudioDevice.open());
  EXPECT_FALSE(memoryAudioDeviceIsOpen());
  resetMemoryAudioDevice();
  EXPECT_TRUE(memoryAudioDevice.open());
  resetMemoryAudioDevice();
}

TEST(SdlDevice, PlaysTheLoopingRingThroughTheDiskDriver) {
  std::string out = tempPath("sdl_disk_audio.raw");
  std::remove(out.c_str());
  // SDL's disk driver writes whatever it receives to the file named by SDL_DISKAUDIOFILE, so the
  // bytes handed to SDL can be read back afterwards.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::vector<int16_t> ring(2 * 3000);
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int16_t>(i * 7);
  ASSERT_TRUE(sdlAudioDevice.open());
  sdlAudioDevice.start(ring.data(), static_cast<uint32_t>(ring.size() * 2), RingRefill{});
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for 60000 bytes, five times round the ring, or gives up after ten seconds, in which case
  // the size check below fails.
  while (sdlAudioDevice.positionBytes() < 60000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  sdlAudioDevice.reset();
  uint32_t played = sdlAudioDevice.positionBytes();
  sdlAudioDevice.close();
  ASSERT_EQ(played, 0u) << "reset rewinds the counter";
  std::vector<unsigned char> bytes = readFile(out);
  // SDL writes silence while the device is paused, before start; the ring's first frame is (0, 7).
  size_t first = 0;
  // Skips leading all-zero frames four bytes at a time. This stops at the ring's first frame,
  // because that frame's second sample is 7.
  while (first + 4 <= bytes.size() && bytes[first] == 0 && bytes[first + 1] == 0 && bytes[first + 2] == 0 &&
         bytes[first + 3] == 0) {
    first += 4;
  }
  ASSERT_GE(bytes.size(), first + 60000u);
  // The ring is 12,000 bytes: what SDL received loops over it from its start.
  for (size_t i = 0; i < 60000; i += 2) {
    // Rebuilds each little-endian sample and compares it with ring sample (i / 2) mod 6000, so
    // byte 12000 maps back to sample 0.
    auto value = static_cast<int16_t>(bytes[first + i] | (bytes[first + i + 1] << 8));
    ASSERT_EQ(value, ring[(i / 2) % ring.size()]) << "byte " << i;
  }
  std::remove(out.c_str());
}

TEST(SdlDevice, PositionIsWhatIsHeardNotWhatWasHandedOn) {
  constexpr uint64_t wrap = uint64_t{1} << 32;
  const struct {
    uint64_t handed;
    uint32_t held;
    uint32_t heard;
  } cases[] = {
      {0, 4096, 0},                       // nothing heard before SDL has handed on its first buffer
      {4096, 4096, 0},
      {4100, 4096, 4},
      {176400, 4096, 172304},             // a second of sound handed on, a buffer of it not yet heard
      {wrap + 10, 4096, 4294963210u},     // the count goes on past 2^32 without going back to 0
      {wrap + 5000, 4096, 904},           // and the position wraps there like the waveform device's
      {3 * wrap + 4096, 4096, 0},
      {12345, 0, 12345},
  };
  // The result is handed minus held, or 0 while handed is no more than held, cut to 32 bits. 2^32
  // + 10 - 4096 is 4294963210, 2^32 + 5000 - 4096 wraps to 904, and 3 × 2^32 reaches 0 through the
  // wrap rather than the floor.
  for (const auto& c : cases) EXPECT_EQ(heardPositionBytes(c.handed, c.held), c.heard) << c.handed << " " << c.held;
}

TEST(PulseDevice, HeardPositionIsTheServersTimeNeverAheadOfTheHandedBytesNorBack) {
  HeardClock clock;
  const struct {
    uint64_t usec, handed, heard;
  } steps[] = {
      {0, 0, 0},
      {0, 17640, 0},              // handed on, nothing played yet
      {100000, 35280, 17640},     // 0.1 s played: 4,410 frames
      {22, 35280, 17640},         // less than a frame more rounds down to the same frame
      {90000, 35280, 17640},      // a time behind the last one (new timing after an underrun) holds
      {300000, 35280, 35280},     // a time past what was handed on stops there
      {1000000, 176400 * 2, 176400},
  };
  // The server's microseconds become whole frames at 44100 a second, then 4 bytes each. The result
  // is capped at what was handed on and never drops below the last one. 100000 µs is 4410 frames,
  // 17640 bytes; 300000 µs would be 52920 but stops at 35280.
  for (const auto& s : steps) EXPECT_EQ(heardFromServer(clock, s.usec, s.handed), s.heard) << s.usec;
  // The server gone: the position runs on at the rate of the sound from where it stood.
  EXPECT_EQ(heardAfterLoss(clock, 5'000'000'000), 176400u);
  // The argument counts nanoseconds: half a second after the loss adds 22050 frames, 88200 bytes,
  // to the 176400 where the position stood.
  EXPECT_EQ(heardAfterLoss(clock, 5'500'000'000), 176400u + 88200u);
  EXPECT_EQ(heardAfterLoss(clock, 5'400'000'000), 176400u + 88200u) << "an earlier clock reading holds";
  EXPECT_EQ(heardFromServer(clock, 0, 0), 176400u + 88200u) << "no step back if timing came again";
}

TEST(SdlDevice, OpenFailsCleanlyWithoutAnAudioDriver) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(sdlAudioDevice.open());
  // A failed open must leave SDL's audio subsystem uninitialised, and closing after a successful
  // open must shut it down again.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // A later open with a working driver still succeeds.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(sdlAudioDevice.open());
  sdlAudioDevice.close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
