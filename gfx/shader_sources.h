#pragma once
// The six GLSL sources compiled into the program, each one NUL-terminated line (the build joins
// the readable files of gfx/shaders/).
#include <cstddef>

#define DEMO_SHADER_SOURCE(symbol)     \
  extern const unsigned char symbol[]; \
  extern const std::size_t symbol##Size;

DEMO_SHADER_SOURCE(cubeVertexShader)
DEMO_SHADER_SOURCE(cubeFragmentShader)
DEMO_SHADER_SOURCE(passThroughVertexShader)
DEMO_SHADER_SOURCE(fxaaFragmentShader)
DEMO_SHADER_SOURCE(backgroundFragmentShader)
DEMO_SHADER_SOURCE(crtFragmentShader)

#undef DEMO_SHADER_SOURCE

// An embedded source as the C string the GL calls take.
inline const char* shaderText(const unsigned char* source) { return reinterpret_cast<const char*>(source); }
