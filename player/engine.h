#pragma once
// The playback engine: one tick at a time, rows on tick 0 and continuing effects on the others,
// over the song's playback fields and the channel table of modulePlayer.
#include <cstdint>

#include "player/channel.h"
#include "player/module.h"

// One engine tick: the row (tick 0) or the effects, then the position advance.
void processTick(Module* song);
// Tick-0 work for every channel: the cells of the current row.
void processRow(Module* song);
// Work of the other ticks for every channel: continuing effects.
void processEffects(Module* song);
// The tick-0 meaning of a volume-column byte.
void applyVolumeColumn(Channel* channel, uint8_t volumeByte);
// One tone-portamento step toward portamentoTarget.
void portamentoStep(Channel* channel);
// Amiga-table period of a zero-based note with a finetune.
int32_t amigaPeriod(int32_t note, int32_t finetune);
// Stores the BPM and the frames per tick it gives.
void setBpm(Module* song, int32_t bpm);
