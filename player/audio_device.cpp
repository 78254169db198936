#include "player/audio_device.h"

#include "player/module_player.h"

void installAudioDevice(const AudioDevice* device) { modulePlayer.device = device; }
