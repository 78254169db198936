#pragma once
// The OpenGL functions beyond 1.1, fetched at run time into one process-wide table.
#include "gfx/gl_api.h"

// The entries in fetch order: X(type, name).
#define DEMO_GL_ENTRY_POINTS(X)                                  \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)             \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
  X(PFNGLCREATESHADERPROC, glCreateShader)                       \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                         \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)               \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                             \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                             \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                 \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)       \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                 \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)               \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)               \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)   \
  X(PFNGLSECONDARYCOLOR3FPROC, glSecondaryColor3f)               \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)

struct GlEntryPoints {
#define DEMO_GL_MEMBER(type, name) type name;
  DEMO_GL_ENTRY_POINTS(DEMO_GL_MEMBER)
#undef DEMO_GL_MEMBER
};
// Called as glEntryPoints.glUseProgram(program) and so on.
extern GlEntryPoints glEntryPoints;

// Fetches every entry through the platform with the final context current. Returns false after
// reporting the missing names when the driver lacks any of them.
bool loadGlEntryPoints();
// The same with the given fetch function in place of the platform's.
bool loadGlEntryPointsWith(void* (*fetch)(const char* name));
