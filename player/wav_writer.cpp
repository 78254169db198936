/*
 * Builds a WAV file in three steps: openWavWriter writes a 44-byte header with zero sizes,
 * appendWavFrames streams little-endian samples and counts dataBytes, and finishWavWriter rewrites
 * the header with the final sizes. Any failure sets failed. After that, appends refuse, and finish
 * or abandon closes the file and deletes it. writeWavFile runs the three steps for one buffer.
 */
#include "player/wav_writer.h"

#include <cstring>

#include "player/wav_format.h"

namespace {
constexpr size_t wavHeaderBytes = 44;
// RIFF sizes are 32-bit: the data chunk must leave room for the 36 header bytes counted with it.
constexpr uint64_t wavMaxDataBytes = 0xFFFFFFFFull - 36;

void putLe16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void putLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Canonical 44-byte layout. The RIFF size counts everything after its own 8 bytes, hence 36 +
// dataBytes. The byte rate is 44,100 × 2 × 2 = 176,400 and the block align is 4.
void buildHeader(unsigned char* h, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  putLe32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  putLe32(h + 16, 16);
  putLe16(h + 20, 1);  // PCM
  putLe16(h + 22, wavChannels);
  putLe32(h + 24, wavRate);
  putLe32(h + 28, wavRate * wavChannels * (wavBits / 8));
  putLe16(h + 32, wavChannels * (wavBits / 8));
  putLe16(h + 34, wavBits);
  std::memcpy(h + 36, "data", 4);
  putLe32(h + 40, dataBytes);
}
}  // namespace

bool openWavWriter(WavWriter& writer, const char* path) {
  // Resets every field, so a reused writer carries no old counts or flags.
  writer = WavWriter{};
  writer.path = path;
  writer.file = std::fopen(path, "wb");
  if (!writer.file) {
    writer.failed = true;
    return false;
  }
  // Set only once fopen has succeeded, so abandoning a writer that never opened removes nothing.
  writer.created = true;
  unsigned char header[wavHeaderBytes];
  buildHeader(header, 0);
  if (std::fwrite(header, 1, sizeof header, writer.file) != sizeof header) writer.failed = true;
  return !writer.failed;
}

bool appendWavFrames(WavWriter& writer, const int16_t* frames, size_t frameCount) {
  if (writer.failed || !writer.file) return false;
  uint64_t bytes = static_cast<uint64_t>(frameCount) * wavChannels * sizeof(int16_t);
  // Checked before anything is written, so that dataBytes, and 36 + dataBytes, always fit the
  // header's 32-bit fields.
  if (writer.dataBytes + bytes > wavMaxDataBytes) {
    writer.failed = true;
    return false;
  }
  unsigned char chunk[4096];
  size_t values = frameCount * wavChannels;
  for (size_t done = 0; done < values;) {
    // At most 2048 values (1024 frames) per pass through the 4 KiB buffer. putLe16 fixes the byte
    // order whatever the host's.
    size_t n = values - done < sizeof chunk / 2 ? values - done : sizeof chunk / 2;
    for (size_t i = 0; i < n; ++i) putLe16(chunk + 2 * i, static_cast<uint16_t>(frames[done + i]));
    if (std::fwrite(chunk, 2, n, writer.file) != n) {
      writer.failed = true;
      return false;
    }
    done += n;
  }
  writer.dataBytes += bytes;
  return true;
}

void abandonWavWriter(WavWriter& writer) {
  if (writer.file) std::fclose(writer.file);
  writer.file = nullptr;
  if (writer.created) std::remove(writer.path.c_str());
  writer.created = false;
  writer.failed = true;
}

bool finishWavWriter(WavWriter& writer) {
  if (!writer.file || writer.failed) {
    abandonWavWriter(writer);
    return false;
  }
  unsigned char header[wavHeaderBytes];
  buildHeader(header, static_cast<uint32_t>(writer.dataBytes));
  bool ok = std::fseek(writer.file, 0, SEEK_SET) == 0 &&
            std::fwrite(header, 1, sizeof header, writer.file) == sizeof header;
  // fclose runs even after a failed header write, and its own failure counts too, since buffered
  // samples may be flushed only here.
  ok = (std::fclose(writer.file) == 0) && ok;
  writer.file = nullptr;
  if (!ok) {
    abandonWavWriter(writer);
    return false;
  }
  return true;
}

bool writeWavFile(const char* path, const int16_t* frames, size_t frameCount) {
  WavWriter writer;
  if (!openWavWriter(writer, path)) {
    abandonWavWriter(writer);
    return false;
  }
  // The result is not needed here: a failure leaves failed set, and finishWavWriter then removes
  // the file.
  appendWavFrames(writer, frames, frameCount);
  return finishWavWriter(writer);
}
