/*
 * Compiles and links GLSL programs in two ways. buildShaderProgram always returns the program it
 * made and copies every log to the debug channel. buildNamedShaderProgram turns that build's
 * status into one fault report naming the first stage that failed. buildReplacementProgram instead
 * gathers the logs into a string and returns 0 on any failure. It deletes what it made, using
 * delete entry points fetched on each call because the shared table has none.
 */
#include "gfx/shader_program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/gl_entry_points.h"
#include "gfx/graphics_fault.h"
#include "platform/platform.h"

namespace {
GLuint compileShader(GLenum kind, const char* source) {
  GLuint shader = glEntryPoints.glCreateShader(kind);
  glEntryPoints.glShaderSource(shader, 1, &source, nullptr);
  glEntryPoints.glCompileShader(shader);
  return shader;
}

// The log as a NUL-terminated text; empty when the driver reports length 0. Shaders and programs
// have the same pair of query functions.
std::vector<char> infoLog(GLuint object, PFNGLGETSHADERIVPROC getLength, PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  // The buffer is one byte longer than the reported length, so the text ends in NUL even when the
  // length is 0; a length of 0 gives a one-byte empty string.
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  if (length > 0) getLog(object, length, nullptr, log.data());
  return log;
}

std::vector<char> shaderLog(GLuint shader) {
  return infoLog(shader, glEntryPoints.glGetShaderiv, glEntryPoints.glGetShaderInfoLog);
}

std::vector<char> programLog(GLuint program) {
  return infoLog(program, glEntryPoints.glGetProgramiv, glEntryPoints.glGetProgramInfoLog);
}

bool shaderCompiled(GLuint shader) {
  GLint compiled = GL_FALSE;
  glEntryPoints.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  return compiled == GL_TRUE;
}
}  // namespace

GLuint buildShaderProgram(const char* vertexSource, const char* fragmentSource, ShaderBuildStatus* status) {
  GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
  GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint program = glEntryPoints.glCreateProgram();
  glEntryPoints.glAttachShader(program, fragmentShader);
  glEntryPoints.glAttachShader(program, vertexShader);
  glEntryPoints.glLinkProgram(program);

  // Empty logs write nothing at all, so "" never reaches a channel.
  std::vector<char> log = shaderLog(fragmentShader);
  // infoLog always returns at least one byte, so log[0] tells an empty log apart.
  if (log[0]) debugOutput(log.data());
  log = shaderLog(vertexShader);
  if (log[0]) debugOutput(log.data());
  log = programLog(program);
  if (log[0]) debugOutput(log.data());

  std::fputs(fragmentSource, stdout);
  std::fputs("\n", stdout);
  // By this point log holds the program log, since the two shader logs were replaced in turn.
  std::fputs(log.data(), stdout);
  std::fflush(stdout);

  // The status is optional; without it the caller gets a program whose build it cannot judge.
  if (status) {
    GLint linked = GL_FALSE;
    glEntryPoints.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    *status = ShaderBuildStatus{shaderCompiled(vertexShader), shaderCompiled(fragmentShader), linked == GL_TRUE};
  }
  return program;
}

bool buildNamedShaderProgram(const char* name, const char* vertexSource, const char* fragmentSource, GLuint* program) {
  debugOutput(name);
  ShaderBuildStatus status = {};
  *program = buildShaderProgram(vertexSource, fragmentSource, &status);
  if (status.vertexCompiled && status.fragmentCompiled && status.linked) return true;
  std::string text = std::string("The shader program \"") + name + "\" does not build: ";
  // The fragment stage is checked first, so when both shaders fail only the fragment shader is
  // named.
  if (!status.fragmentCompiled) {
    text += "its fragment shader does not compile.";
  } else if (!status.vertexCompiled) {
    text += "its vertex shader does not compile.";
  } else {
    text += "it does not link.";
  }
  text += " The driver's log is on the debug output.";
  reportGraphicsFault(text.c_str());
  return false;
}

namespace {
// Only replacements delete what they replace; the show's own table has no delete entries, so
// these two are fetched where they are used.
struct DeleteEntryPoints {
  PFNGLDELETESHADERPROC deleteShader;
  PFNGLDELETEPROGRAMPROC deleteProgram;
};

// The entry points are fetched through the platform on every call, so a context must be current;
// nothing is cached.
DeleteEntryPoints deleteEntryPoints() {
  return {reinterpret_cast<PFNGLDELETESHADERPROC>(platformGetGlProcAddress("glDeleteShader")),
          reinterpret_cast<PFNGLDELETEPROGRAMPROC>(platformGetGlProcAddress("glDeleteProgram"))};
}
}  // namespace

void deleteReplacedProgram(GLuint program) {
  // 0 means no program and is skipped.
  if (program) deleteEntryPoints().deleteProgram(program);
}

GLuint buildReplacementProgram(const char* vertexSource, const char* fragmentSource, std::string* log) {
  const GlEntryPoints& gl = glEntryPoints;
  const DeleteEntryPoints remove = deleteEntryPoints();
  GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
  GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
  // The log is cleared before anything is added, so on success it comes back empty.
  log->clear();
  const bool vertexCompiled = shaderCompiled(vertexShader);
  const bool fragmentCompiled = shaderCompiled(fragmentShader);
  if (!fragmentCompiled) *log += std::string("fragment shader does not compile:\n") + shaderLog(fragmentShader).data();
  if (!vertexCompiled) *log += std::string("vertex shader does not compile:\n") + shaderLog(vertexShader).data();
  GLuint program = 0;
  // Linking is tried only when both shaders compiled; otherwise program stays 0 and the log holds
  // only the compile failures.
  if (vertexCompiled && fragmentCompiled) {
    program = gl.glCreateProgram();
    gl.glAttachShader(program, fragmentShader);
    gl.glAttachShader(program, vertexShader);
    gl.glLinkProgram(program);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
      *log += std::string("program does not link:\n") + programLog(program).data();
      // A program that does not link is deleted at once, so the caller never owns a failed one.
      remove.deleteProgram(program);
      program = 0;
    }
  }
  // The program keeps what it needs of attached shaders.
  remove.deleteShader(vertexShader);
  remove.deleteShader(fragmentShader);
  return program;
}
