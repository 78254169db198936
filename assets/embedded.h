#pragma once
// Files compiled into the program (see embed_file in cmake/EmbedFiles.cmake). Each array is
// followed by a NUL byte that its size does not count.
#include <cstddef>

#define DEMO_EMBEDDED_FILE(symbol)        \
  extern const unsigned char symbol[];    \
  extern const std::size_t symbol##Size;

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

#undef DEMO_EMBEDDED_FILE
