#pragma once
// The images and the song compiled into the program.
#include "assets/embedded_file.h"

// The nine images, in the order graphics start-up decodes them.
DEMO_EMBEDDED_FILE(logoPng)
DEMO_EMBEDDED_FILE(bigFontPng)
DEMO_EMBEDDED_FILE(glintPng)
DEMO_EMBEDDED_FILE(nameTilePng)
DEMO_EMBEDDED_FILE(logoGlowPng)
DEMO_EMBEDDED_FILE(smallFontPng)
DEMO_EMBEDDED_FILE(pointerPng)
DEMO_EMBEDDED_FILE(shellWindowPng)
DEMO_EMBEDDED_FILE(diskHandPng)
// The song, an Extended Module image.
DEMO_EMBEDDED_FILE(embeddedModule)

