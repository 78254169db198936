#pragma once
// OpenGL 1.1, GLU and the extension prototypes, without pulling a platform header into portable code.
#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#define WINGDIAPI __declspec(dllimport)
#define CALLBACK __stdcall
#define DEMO_DEFINED_WIN32_GL_MACROS
#endif
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>
