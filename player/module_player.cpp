/*
 * Defines the single global player state that the output and mixer code share.
 */
#include "player/module_player.h"

ModulePlayer modulePlayer;
