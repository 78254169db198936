/*
 * Reads the whole file into memory, then walks the RIFF chunks after the 12-byte RIFF/WAVE head.
 * The format chunk is checked against wav_format.h, and the first data chunk after it becomes
 * interleaved 16-bit samples. Other chunks are skipped. readWavFile clears both outputs first and
 * prefixes the path to any error.
 */
#include "player/wav_reader.h"

#include <cstdio>
#include <cstring>

#include "player/wav_format.h"

namespace {
uint16_t getLe16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t getLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Appends to bytes in 64 KiB pieces until fread returns 0. False only when the file cannot be
// opened or a read error is flagged; an empty file gives true with nothing appended.
bool readWhole(const char* path, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// The format chunk's body: plain PCM in the one layout the player writes.
bool formatFits(const unsigned char* body, uint32_t size, std::string& error) {
  if (size < 16) {
    error = "format chunk too short";
    return false;
  }
  // PCM format-chunk offsets: tag at 0, channels at 2, rate at 4, bits per sample at 14. The byte
  // rate and block align in between are not checked.
  const uint16_t format = getLe16(body), channels = getLe16(body + 2), bits = getLe16(body + 14);
  const uint32_t rate = getLe32(body + 4);
  if (format == 1 && channels == wavChannels && rate == wavRate && bits == wavBits) return true;
  error = "format " + std::to_string(format) + ", " + std::to_string(channels) + " channels, " +
          std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits, not 16-bit stereo PCM at 44,100 Hz";
  return false;
}

bool parseWav(const std::vector<unsigned char>& bytes, std::vector<int16_t>& frames, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool formatSeen = false;
  size_t at = 12;
  // Each chunk needs an 8-byte head (tag, then size). The size check below is written as a
  // subtraction so that a size near 2^32 cannot overflow the sum.
  while (bytes.size() - at >= 8) {
    const unsigned char* head = bytes.data() + at;
    const uint32_t size = getLe32(head + 4);
    if (bytes.size() - at - 8 < size) {
      error = "cut short";
      return false;
    }
    const unsigned char* body = head + 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (!formatFits(body, size, error)) return false;
      formatSeen = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!formatSeen) {
        error = "data chunk before the format chunk";
        return false;
      }
      // A frame is 2 channels × 2 bytes = 4 bytes. For example, a size of 10 is rejected, while 8
      // gives four values, that is two frames.
      if (size % (wavChannels * wavBits / 8) != 0) {
        error = "data not ending on a whole frame";
        return false;
      }
      frames.resize(size / 2);
      for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>(getLe16(body + 2 * i));
      return true;
    }
    // Chunks are padded to an even length.
    at += 8 + size + (size & 1);
    // A padding byte can carry at one past the end. The loop then stops and reports no data chunk
    // instead of letting the unsigned subtraction wrap.
    if (at > bytes.size()) break;
  }
  error = "no data chunk";
  return false;
}
}  // namespace

bool readWavFile(const char* path, std::vector<int16_t>& frames, std::string& error) {
  frames.clear();
  error.clear();
  std::vector<unsigned char> bytes;
  if (!readWhole(path, bytes)) {
    error = std::string(path) + " cannot be read";
    return false;
  }
  if (parseWav(bytes, frames, error)) return true;
  frames.clear();
  error = std::string(path) + ": " + error;
  return false;
}
