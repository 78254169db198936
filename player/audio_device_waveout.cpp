// The Windows waveform-audio output behind the player's device seam: the default device, no
// callback, and one header that loops over the whole ring for ever.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include "player/audio_device.h"

namespace {
struct WaveOutDevice {
  HWAVEOUT handle;
  WAVEHDR header;
  bool prepared;
};
WaveOutDevice waveOutDevice = {};

bool waveOutDeviceOpen() {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  format.nAvgBytesPerSec = 176400;
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  waveOutDevice.handle = nullptr;
  if (waveOutOpen(&waveOutDevice.handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    waveOutDevice.handle = nullptr;
    return false;
  }
  return true;
}

void waveOutDeviceStart(const void* ring, uint32_t bytes, const RingRefill&) {
  WAVEHDR& header = waveOutDevice.header;
  header = WAVEHDR{};
  // The device only reads the ring; the header's field is merely declared writable.
  header.lpData = static_cast<LPSTR>(const_cast<void*>(ring));
  header.dwBufferLength = bytes;
  header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  header.dwLoops = 0xFFFFFFFFu;  // loop for ever; the mixing thread refills behind the device
  waveOutPrepareHeader(waveOutDevice.handle, &header, sizeof header);
  waveOutDevice.prepared = true;
  waveOutWrite(waveOutDevice.handle, &header, sizeof header);
}

uint32_t waveOutDevicePositionBytes() {
  MMTIME time = {};
  time.wType = TIME_BYTES;
  waveOutGetPosition(waveOutDevice.handle, &time, sizeof time);
  return time.u.cb;
}

void waveOutDeviceReset() {
  waveOutReset(waveOutDevice.handle);
  if (waveOutDevice.prepared) {
    waveOutUnprepareHeader(waveOutDevice.handle, &waveOutDevice.header, sizeof waveOutDevice.header);
    waveOutDevice.prepared = false;
  }
}

void waveOutDeviceClose() {
  if (waveOutDevice.handle) waveOutClose(waveOutDevice.handle);
  waveOutDevice.handle = nullptr;
}
}  // namespace

const AudioDevice platformAudioDevice = {
    waveOutDeviceOpen, waveOutDeviceStart, waveOutDevicePositionBytes, waveOutDeviceReset, waveOutDeviceClose,
};
