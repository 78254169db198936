#pragma once
// Builds the shader programs from their embedded sources.
#include <string>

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

// Builds a program from new sources, for replacing one while the show runs: writes nothing to any
// channel. Returns the linked program, or 0 after deleting what it made, with the driver's
// compile and link logs (and which stage failed) in `log`.
GLuint buildReplacementProgram(const char* vertexSource, const char* fragmentSource, std::string* log);
// Deletes a program that a replacement has taken the place of; 0 is allowed.
void deleteReplacedProgram(GLuint program);
