#pragma once
// The Extended Module loader: reads the installed file into a Module, checking and clamping every
// value the engine and mixer later use as an index, so playback needs no checks of its own.
#include "player/file_access.h"
#include "player/module.h"

// Loads the song through the installed callbacks; null when it cannot be opened or is rejected.
Module* loadModule();
// Fills a zeroed song from the reader; false when the file is rejected (the song may be partly built).
bool parseExtendedModule(Module* song, ModuleReader* reader);
