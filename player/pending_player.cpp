// Placeholder so the shell links before the player lands; replaced by the real player.
#include "player/player.h"

bool playModule(Module*) { return false; }
bool stopModule() { return true; }
bool freeModule(Module* song) { return song != nullptr; }
int getModuleOrder(Module*) { return 0; }
int getModuleRow(Module*) { return 0; }
int getModuleTimeMs(Module*) { return 0; }
int getChannel0Instrument(Module*) { return 0; }
