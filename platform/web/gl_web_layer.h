#pragma once
// The web layer's GL functions: what the browser's fixed-function emulation lacks or gets wrong.
// gl_web.h sends the demo's calls here; gl_web.cpp implements them over the emulation.
#include <GL/gl.h>

// The web layer's version of a GL entry point fetched by name, or null when the emulation's
// serves as it is.
void* webGlEntryPoint(const char* name);

// Immediate mode: every vertex of a block carries every attribute the block uses.
void webGlBegin(GLenum mode);
void webGlEnd();
void webGlVertex2i(GLint x, GLint y);
void webGlVertex2f(GLfloat x, GLfloat y);
void webGlVertex3f(GLfloat x, GLfloat y, GLfloat z);
void webGlTexCoord2f(GLfloat s, GLfloat t);
void webGlTexCoord2d(GLdouble s, GLdouble t);
void webGlColor3f(GLfloat red, GLfloat green, GLfloat blue);
void webGlColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void webGlNormal3f(GLfloat x, GLfloat y, GLfloat z);
// Capabilities the emulation ignores (colour material, colour sum, texturing) are kept here.
void webGlEnable(GLenum capability);
void webGlDisable(GLenum capability);
// Colour material becomes material calls whenever the colour changes.
void webGlColorMaterial(GLenum face, GLenum mode);
void webGlLightModeli(GLenum name, GLint value);
// No attribute stack (the emulation has none; gl_web.cpp says why none is needed).
void webGlPushAttrib(GLbitfield mask);
void webGlPopAttrib();
// Framebuffers draw to their one colour attachment; WebGL has nothing else to choose.
void webGlDrawBuffer(GLenum buffer);
// WebGL takes no hints but the mipmap one, and always interpolates in perspective.
void webGlHint(GLenum target, GLenum mode);
// WebGL always shades smoothly, which is all the show asks for.
void webGlShadeModel(GLenum mode);
