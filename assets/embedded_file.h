#pragma once
// How a file compiled in by embed_file() (cmake/EmbedFiles.cmake) is declared: its bytes, followed
// by a NUL byte that the size does not count, and the size.
#include <cstddef>

#define DEMO_EMBEDDED_FILE(symbol)     \
  extern const unsigned char symbol[]; \
  extern const std::size_t symbol##Size;
