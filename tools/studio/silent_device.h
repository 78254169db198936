#pragma once
// A device that plays nothing and whose position follows the clock from its start: where no sound
// device opens, the song still moves on with the show, its kicks and position as if heard.
#include "player/audio_device.h"

extern const AudioDevice silentClockDevice;
