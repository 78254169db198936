#pragma once
// The six GLSL sources compiled into the program, each one NUL-terminated line (the build joins
// the readable files of gfx/shaders/).
#include "assets/embedded_file.h"

DEMO_EMBEDDED_FILE(cubeVertexShader)
DEMO_EMBEDDED_FILE(cubeFragmentShader)
DEMO_EMBEDDED_FILE(passThroughVertexShader)
DEMO_EMBEDDED_FILE(fxaaFragmentShader)
DEMO_EMBEDDED_FILE(backgroundFragmentShader)
DEMO_EMBEDDED_FILE(crtFragmentShader)


// An embedded source as the C string the GL calls take.
inline const char* shaderText(const unsigned char* source) { return reinterpret_cast<const char*>(source); }
