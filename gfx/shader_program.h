#pragma once
// Builds the shader programs from their embedded sources.
#include "gfx/gl_api.h"

// What the driver said of one build; read after the logs have been written.
struct ShaderBuildStatus {
  bool vertexCompiled;
  bool fragmentCompiled;
  bool linked;
};

// Compiles both sources, links them (fragment shader attached first) and writes the fragment,
// vertex and program logs to the debug channel and the fragment source, "\n" and the program log
// to standard output; returns the program handle, with the build's status in `status` when given.
GLuint buildShaderProgram(const char* vertexSource, const char* fragmentSource, ShaderBuildStatus* status = nullptr);

// Writes `name` to the debug channel, builds the program into `program`, and when the build
// failed reports a fault naming the program and the stage that failed, after the logs are out.
// Returns whether the program is usable.
bool buildNamedShaderProgram(const char* name, const char* vertexSource, const char* fragmentSource, GLuint* program);
