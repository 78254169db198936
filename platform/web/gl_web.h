#pragma once
// The browser's GL is WebGL under the compiler's fixed-function emulation, which lacks a few of the
// calls the scenes make and takes the vertex layout of a glBegin/glEnd block from its first vertex.
// The web build includes this header ahead of every source of the demo library, so those calls
// reach the web layer's versions (gl_web.cpp) instead; nothing else changes for the scenes.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

#include "platform/web/gl_web_layer.h"

#define glBegin webGlBegin
#define glEnd webGlEnd
#define glVertex2i webGlVertex2i
#define glVertex2f webGlVertex2f
#define glVertex3f webGlVertex3f
#define glTexCoord2f webGlTexCoord2f
#define glTexCoord2d webGlTexCoord2d
#define glColor3f webGlColor3f
#define glColor4f webGlColor4f
#define glNormal3f webGlNormal3f
#define glEnable webGlEnable
#define glDisable webGlDisable
#define glColorMaterial webGlColorMaterial
#define glLightModeli webGlLightModeli
#define glPushAttrib webGlPushAttrib
#define glPopAttrib webGlPopAttrib
#define glDrawBuffer webGlDrawBuffer
#define glHint webGlHint
#define glShadeModel webGlShadeModel
