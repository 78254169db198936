#pragma once
// Which device the Linux platform device opened.

enum class LinuxAudioOutput { none, soundServer, sdl };

// The device behind the last successful open of platformAudioDevice; none before it and after close.
LinuxAudioOutput linuxAudioOutput();
