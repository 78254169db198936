/*
 * Drives the player's loader, tick engine and mixer directly, with no output device. Images load
 * by pointing the memory-file layer at a byte buffer only for the length of loadModule. Rendering
 * and tracing then call processTick on the module and read the global modulePlayer channels, so
 * they act on the one shared player, not on the Module alone. The mixing-width probe reads CPUID
 * and XCR0 itself.
 */
#include "tests/player/player_harness.h"

#include <cstdio>
#include <cstring>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "player/engine.h"
#include "player/file_access.h"
#include "player/loader.h"
#include "player/module_player.h"

Module* loadImage(const std::vector<uint8_t>& image) {
  setMemoryFileImage(image.data(), image.size());
  installModuleFileCallbacks();
  Module* song = loadModule();
  // Detaches the memory image once loadModule returns, so later file callbacks no longer see the
  // caller's buffer.
  setMemoryFileImage(nullptr, 0);
  return song;
}

Module* loadSong(const XmSong& song) { return loadImage(writeXm(song)); }

std::vector<float> renderFrames(Module* song, int32_t frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f);
  int32_t done = 0;
  // Resumes inside the current tick, and a new tick runs only when the last one is used up. With
  // samplesPerTick 882, left 0 and frames 1000: tick, mix 882, tick, mix 118, then 764 is stored
  // for the next call.
  int32_t left = song->samplesLeftInTick;
  while (done < frames) {
    if (left == 0) {
      processTick(song);
      left = song->samplesPerTick;
    }
    int32_t n = std::min(left, frames - done);
    mixVoices(n, out.data() + 2 * done);
    done += n;
    left -= n;
  }
  song->samplesLeftInTick = left;
  return out;
}

std::string traceChannel(const Module* song, int tickIndex, int channel) {
  const Channel& c = modulePlayer.channels[channel];
  const Voice& v = *c.voice;
  char line[256];
  std::snprintf(line, sizeof line,
                "tick %d row %d ch%d period=%d delta=%d vol=%d pan=%d env=%d fade=%d voice=%d vvol=%d vpan=%d step=%.6f",
                tickIndex, song->row, channel, c.period, c.periodDelta, c.volume, c.panning, c.volumeEnvelope.level,
                c.fadeoutLevel, v.index, v.volume, v.panning, static_cast<double>(v.step) / 4294967296.0);
  return line;
}

std::vector<std::string> traceTicks(Module* song, int ticks, int channel) {
  std::vector<std::string> lines;
  for (int t = 0; t < ticks; ++t) {
    processTick(song);
    lines.push_back(traceChannel(song, t, channel));
  }
  return lines;
}

int processorMixingWidth(int bits) {
#if defined(__x86_64__)
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return 128;
  const bool osSavesAvx = (c >> 27) & 1 && (c >> 28) & 1;  // OSXSAVE and AVX
  if (!osSavesAvx) return 128;
  unsigned xcr0Low, xcr0High;
  // XGETBV with ECX 0 reads XCR0, whose bits say which register states the system saves. It is
  // valid only when OSXSAVE is set, which is why that check comes first.
  __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return 128;
  const bool avx2 = (b >> 5) & 1 && (xcr0Low & 0x6) == 0x6;  // the YMM state saved
  // AVX-512 F, DQ, BW and VL, with the opmask and ZMM states saved.
  const bool avx512 = avx2 && (b >> 16) & 1 && (b >> 17) & 1 && (b >> 30) & 1 && (b >> 31) & 1 &&
                      (xcr0Low & 0xE6) == 0xE6;
  // bits caps the answer: asking for 256 on an AVX-512 machine returns 256.
  if (bits >= 512 && avx512) return 512;
  if (bits >= 256 && avx2) return 256;
#else
  (void)bits;
#endif
  return 128;
}
