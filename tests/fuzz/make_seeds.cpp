// make-fuzz-seeds DIR: writes small songs that between them reach every loader path, loop mode,
// envelope mode, auto-vibrato waveform, effect and volume-column command the player knows, as the
// fuzzer's starting corpus (and as the songs the Windows and Linux renders are compared on).
#include <cstdio>
#include <iterator>
#include <string>

#include "tests/playback/playback_fixtures.h"
#include "tests/player/xm_writer.h"

namespace {

XmSample pingPong16() {
  XmSample s;
  s.sixteenBit = true;
  for (int i = 0; i < 40; ++i) s.pcm.push_back((i * 1500) % 20000 - 10000);
  s.loopType = 2;
  s.loopStart = 8;
  s.loopLength = 20;
  s.finetune = -40;
  s.relativeNote = 12;
  s.panning = 30;
  return s;
}

XmInstrument envelopeInstrument() {
  XmInstrument ins;
  XmSample s;
  for (int i = 0; i < 30; ++i) s.pcm.push_back((i * 37) % 200 - 100);
  s.loopType = 1;
  s.loopStart = 4;
  s.loopLength = 20;
  ins.samples = {s, pingPong16()};
  ins.noteSampleMap.assign(96, 0);
  for (int n = 48; n < 96; ++n) ins.noteSampleMap[n] = 1;
  ins.volumeEnvelope.points = {{0, 64}, {4, 20}, {10, 50}, {20, 0}};
  ins.volumeEnvelope.flags = 1 | 2 | 4;
  ins.volumeEnvelope.sustain = 2;
  ins.volumeEnvelope.loopStart = 1;
  ins.volumeEnvelope.loopEnd = 2;
  ins.panningEnvelope.points = {{0, 0}, {8, 64}, {16, 32}};
  ins.panningEnvelope.flags = 1;
  ins.vibratoType = 1;
  ins.vibratoSweep = 4;
  ins.vibratoDepth = 8;
  ins.vibratoRate = 40;
  ins.fadeout = 900;
  return ins;
}

XmSong effectsSong(bool amiga) {
  XmSong song = melodySong(140, 3);
  song.flags = amiga ? 0 : 1;
  song.instruments.push_back(envelopeInstrument());
  XmPattern& p = song.patterns[0];
  const XmCell cells[] = {
      {49, 3, 0x40, 0x00, 0x37},  // arpeggio
      {61, 3, 0x00, 0x03, 0x20},  // tone portamento
      {55, 0, 0x65, 0x05, 0x41},  // portamento + volume slide, volume slide down
      {0, 0, 0x73, 0x0E, 0x23},   // fine portamento down, volume slide up
      {50, 3, 0x84, 0x0E, 0xD2},  // note delay
      {97, 0, 0x95, 0x00, 0x00},  // key-off
      {52, 3, 0xC8, 0x14, 0x00},  // key-off effect, set panning
      {53, 2, 0xD3, 0x0F, 0x00},  // speed 0
      {54, 9, 0xE4, 0x0F, 0x40},  // instrument beyond the count, BPM 64
      {55, 1, 0xF8, 0x0F, 0x06},  // volume-column portamento, speed 6
  };
  for (int i = 0; i < static_cast<int>(std::size(cells)); ++i) xmCell(p, song.channels, i, 2) = cells[i];
  return song;
}

// The four auto-vibrato waveforms, the sine among them, with and without a sweep.
XmSong autoVibratoSong(bool amiga) {
  XmSong song = melodySong(125, 6);
  song.flags = amiga ? 0 : 1;
  const uint8_t types[] = {0, 3};
  for (int i = 0; i < 2; ++i) {
    XmInstrument& ins = song.instruments[i];
    ins.vibratoType = types[i];
    ins.vibratoDepth = static_cast<uint8_t>(15 - 8 * i);
    ins.vibratoRate = static_cast<uint8_t>(9 + 14 * i);
    ins.vibratoSweep = static_cast<uint8_t>(10 * i);
  }
  XmInstrument square = song.instruments[0];
  square.vibratoType = 1;
  XmInstrument ramp = song.instruments[1];
  ramp.vibratoType = 2;
  song.instruments.push_back(square);
  song.instruments.push_back(ramp);
  for (int row = 0; row < 16; row += 2) xmCell(song.patterns[1], song.channels, row, 2) = {61, 3, 0, 0, 0};
  for (int row = 1; row < 16; row += 2) xmCell(song.patterns[1], song.channels, row, 3) = {30, 4, 0, 0, 0};
  return song;
}

bool save(const std::string& dir, const char* name, const XmSong& song) {
  std::string path = dir + "/" + name;
  if (saveXm(writeXm(song), path)) return true;
  std::fprintf(stderr, "make-fuzz-seeds: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-seeds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  XmSong missingPatterns = melodySong(125, 6);
  missingPatterns.orders = {0, 1, 5, 2};
  XmSong emptyPacked = melodySong(99, 2);
  emptyPacked.patterns[1].rawData = std::vector<uint8_t>{};
  emptyPacked.patterns[1].rows = 3;
  bool ok = save(dir, "melody.xm", melodySong(126, 6)) && save(dir, "effects_linear.xm", effectsSong(false)) &&
            save(dir, "effects_amiga.xm", effectsSong(true)) && save(dir, "missing_patterns.xm", missingPatterns) &&
            save(dir, "empty_packed.xm", emptyPacked) && save(dir, "vibrato_linear.xm", autoVibratoSong(false)) &&
            save(dir, "vibrato_amiga.xm", autoVibratoSong(true));
  return ok ? 0 : 1;
}
