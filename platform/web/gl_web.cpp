// The web layer over the compiler's fixed-function emulation: immediate mode that always sends
// whole vertices, colour material as material calls, the colour sum as a small program, and the
// calls WebGL has no use for. Compiled without gl_web.h, so the GL calls here are the emulation's
// own.

// The emulation implements the GL 2 calls too; only their prototypes are off by default.
#define GL_GLEXT_PROTOTYPES
#include "platform/web/gl_web_layer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct WebVertex {
  GLfloat position[3];
  GLfloat texCoord[2];
  GLfloat color[4];
  GLfloat normal[3];
};

// The one record of the web layer: what fixed-function GL would keep that the emulation does not.
struct WebGl {
  // Current values, as fixed-function GL keeps them.
  GLfloat color[4] = {1, 1, 1, 1};
  GLfloat texCoord[2] = {0, 0};
  GLfloat normal[3] = {0, 0, 1};
  GLfloat secondary[3] = {0, 0, 0};
  // Capabilities the emulation does not keep, and texturing, which it keeps but samples only where
  // the vertices carry coordinates.
  bool texturing = false;
  bool colorMaterial = false;
  bool colorSum = false;
  bool lighting = false;
  GLenum colorMaterialFace = GL_FRONT_AND_BACK;
  GLenum colorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
  GLuint program = 0;  // the program bound through the entry point; 0 is fixed function

  // The open glBegin block.
  bool inBlock = false;
  GLenum mode = 0;
  bool blockSetsColor = false;
  bool blockSetsTexCoord = false;
  bool blockSetsNormal = false;
  std::vector<WebVertex> vertices;

  GLuint colorSumProgram = 0;  // made at the first colour sum
  GLint colorSumSecondaryLocation = -1;
  GLint colorSumTexturedLocation = -1;
};
WebGl webGl;

void copy(GLfloat* to, const GLfloat* from, int count) { std::memcpy(to, from, sizeof(GLfloat) * count); }

// With colour material on, the current colour is the material's; the emulation only knows
// material calls, and ambient and diffuse one at a time.
void followColor() {
  if (!webGl.colorMaterial) return;
  const GLenum mode = webGl.colorMaterialMode;
  if (mode == GL_AMBIENT || mode == GL_AMBIENT_AND_DIFFUSE) glMaterialfv(webGl.colorMaterialFace, GL_AMBIENT, webGl.color);
  if (mode == GL_DIFFUSE || mode == GL_AMBIENT_AND_DIFFUSE) glMaterialfv(webGl.colorMaterialFace, GL_DIFFUSE, webGl.color);
}

void setColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  const GLfloat color[4] = {red, green, blue, alpha};
  copy(webGl.color, color, 4);
  if (webGl.inBlock) {
    webGl.blockSetsColor = true;
    return;
  }
  glColor4f(red, green, blue, alpha);
  followColor();
}

void addVertex(GLfloat x, GLfloat y, GLfloat z) {
  WebVertex v;
  v.position[0] = x;
  v.position[1] = y;
  v.position[2] = z;
  copy(v.texCoord, webGl.texCoord, 2);
  copy(v.color, webGl.color, 4);
  copy(v.normal, webGl.normal, 3);
  webGl.vertices.push_back(v);
}

// The emulation stores a vertex colour as bytes by truncation; handing it the middle of the byte
// the framebuffer would round the colour to gives the byte native GL writes.
GLfloat byteCentre(GLfloat value) {
  const GLfloat clamped = value < 0 ? 0 : (value > 1 ? 1 : value);
  return (std::lround(clamped * 255.0f) + 0.5f) / 255.0f;
}

const char* const colorSumVertexSource =
    "void main() {\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "  gl_FrontColor = gl_Color;\n"
    "  gl_Position = ftransform();\n"
    "}\n";
// Fixed-function texturing (modulate) followed by the colour sum, clamped as GL clamps it.
const char* const colorSumFragmentSource =
    "uniform sampler2D image;\n"
    "uniform vec3 secondary;\n"
    "uniform float textured;\n"
    "void main() {\n"
    "  vec4 colour = gl_Color;\n"
    "  if (textured > 0.5) colour *= texture2D(image, gl_TexCoord[0].xy);\n"
    "  gl_FragColor = vec4(min(colour.rgb + secondary, 1.0), colour.a);\n"
    "}\n";

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

void buildColorSumProgram() {
  GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, colorSumVertexSource));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, colorSumFragmentSource));
  glLinkProgram(program);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  webGl.colorSumSecondaryLocation = glGetUniformLocation(program, "secondary");
  webGl.colorSumTexturedLocation = glGetUniformLocation(program, "textured");
  glUseProgram(0);
  webGl.colorSumProgram = program;
}

// Replays the block through the emulation with the same attributes on every vertex.
void drawBlock() {
  const bool fixedFunction = webGl.program == 0;
  const bool sumColors = fixedFunction && webGl.colorSum;
  // Fixed function textures exactly when texturing is on, from the current coordinate if the
  // block gives none; a program reads whatever coordinates the block gives.
  const bool sendTexCoord = fixedFunction ? webGl.texturing : webGl.blockSetsTexCoord;
  const bool sendColor = webGl.blockSetsColor;
  const bool sendNormal = webGl.blockSetsNormal || webGl.lighting;

  if (sumColors) {
    if (!webGl.colorSumProgram) buildColorSumProgram();
    glUseProgram(webGl.colorSumProgram);
    glUniform3f(webGl.colorSumSecondaryLocation, webGl.secondary[0], webGl.secondary[1], webGl.secondary[2]);
    glUniform1f(webGl.colorSumTexturedLocation, webGl.texturing ? 1.0f : 0.0f);
  }
  glBegin(webGl.mode);
  for (const WebVertex& v : webGl.vertices) {
    if (sendTexCoord) glTexCoord2f(v.texCoord[0], v.texCoord[1]);
    if (sendColor) glColor4f(byteCentre(v.color[0]), byteCentre(v.color[1]), byteCentre(v.color[2]), byteCentre(v.color[3]));
    if (sendNormal) glNormal3f(v.normal[0], v.normal[1], v.normal[2]);
    glVertex3f(v.position[0], v.position[1], v.position[2]);
  }
  glEnd();
  if (sumColors) glUseProgram(0);
  // The colour last given in the block is the current colour from now on.
  if (sendColor) {
    glColor4f(webGl.color[0], webGl.color[1], webGl.color[2], webGl.color[3]);
    followColor();
  }
}

bool* keptCapability(GLenum capability) {
  switch (capability) {
    case GL_TEXTURE_2D:
      return &webGl.texturing;
    case GL_COLOR_MATERIAL:
      return &webGl.colorMaterial;
    case GL_COLOR_SUM:
      return &webGl.colorSum;
    default:
      return nullptr;
  }
}

// The emulation passes on what WebGL knows, keeps lighting and texturing, and ignores the rest
// (normalizing it always does; multisampling is the context's, chosen at creation).
void setCapability(GLenum capability, bool on) {
  if (capability == GL_LIGHTING) webGl.lighting = on;
  if (bool* kept = keptCapability(capability)) {
    *kept = on;
    // Turning colour material on makes the current colour the material at once.
    if (capability == GL_COLOR_MATERIAL && on) followColor();
    if (capability != GL_TEXTURE_2D) return;
  }
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

void useProgramEntry(GLuint program) {
  webGl.program = program;
  glUseProgram(program);
}

void secondaryColorEntry(GLfloat red, GLfloat green, GLfloat blue) {
  webGl.secondary[0] = red;
  webGl.secondary[1] = green;
  webGl.secondary[2] = blue;
}

// WebGL 2 wants a sized depth format; 24 bits is what desktop drivers give the unsized one.
void renderbufferStorageEntry(GLenum target, GLenum format, GLsizei width, GLsizei height) {
  glRenderbufferStorage(target, format == GL_DEPTH_COMPONENT ? GL_DEPTH_COMPONENT24 : format, width, height);
}

}  // namespace

void* webGlEntryPoint(const char* name) {
  if (std::strcmp(name, "glUseProgram") == 0) return reinterpret_cast<void*>(useProgramEntry);
  if (std::strcmp(name, "glSecondaryColor3f") == 0) return reinterpret_cast<void*>(secondaryColorEntry);
  if (std::strcmp(name, "glRenderbufferStorage") == 0) return reinterpret_cast<void*>(renderbufferStorageEntry);
  return nullptr;
}

void webGlBegin(GLenum mode) {
  webGl.inBlock = true;
  webGl.mode = mode;
  webGl.blockSetsColor = false;
  webGl.blockSetsTexCoord = false;
  webGl.blockSetsNormal = false;
  webGl.vertices.clear();
}

void webGlEnd() {
  webGl.inBlock = false;
  if (!webGl.vertices.empty()) drawBlock();
}

void webGlVertex2i(GLint x, GLint y) { addVertex(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0); }
void webGlVertex2f(GLfloat x, GLfloat y) { addVertex(x, y, 0); }
void webGlVertex3f(GLfloat x, GLfloat y, GLfloat z) { addVertex(x, y, z); }

void webGlTexCoord2f(GLfloat s, GLfloat t) {
  webGl.texCoord[0] = s;
  webGl.texCoord[1] = t;
  if (webGl.inBlock) webGl.blockSetsTexCoord = true;
}

void webGlTexCoord2d(GLdouble s, GLdouble t) { webGlTexCoord2f(static_cast<GLfloat>(s), static_cast<GLfloat>(t)); }

void webGlColor3f(GLfloat red, GLfloat green, GLfloat blue) { setColor(red, green, blue, 1); }
void webGlColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { setColor(red, green, blue, alpha); }

void webGlNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  webGl.normal[0] = x;
  webGl.normal[1] = y;
  webGl.normal[2] = z;
  if (webGl.inBlock) webGl.blockSetsNormal = true;
}

void webGlEnable(GLenum capability) { setCapability(capability, true); }
void webGlDisable(GLenum capability) { setCapability(capability, false); }

void webGlColorMaterial(GLenum face, GLenum mode) {
  webGl.colorMaterialFace = face;
  webGl.colorMaterialMode = mode;
  followColor();
}

void webGlLightModeli(GLenum name, GLint value) { glLightModelf(name, static_cast<GLfloat>(value)); }

// The stack would only matter to the show's first frame: every later frame starts from what the
// one before it left, so the passes set all they rely on. The browser keeps no stack.
void webGlPushAttrib(GLbitfield) {}
void webGlPopAttrib() {}

void webGlDrawBuffer(GLenum) {}

void webGlShadeModel(GLenum) {}

void webGlHint(GLenum target, GLenum mode) {
  if (target == GL_PERSPECTIVE_CORRECTION_HINT) return;
  glHint(target, mode);
}
