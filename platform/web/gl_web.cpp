// The web layer over the compiler's fixed-function emulation: immediate mode that always sends
// whole vertices, colour material as material calls, the colour sum as a small program, and an
// attribute stack for the state the show changes. Compiled without gl_web.h, so the GL calls here
// are the emulation's own.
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

// What glPushAttrib saves: every attribute the show's passes change.
struct SavedAttributes {
  bool depthTest, cullFace, blend, lighting, light0;
  bool texturing, colorMaterial, colorSum;
  GLfloat color[4], texCoord[2], normal[3], secondary[3];
  GLfloat materialAmbient[4], materialDiffuse[4];
  GLenum colorMaterialFace, colorMaterialMode;
  GLint blendSourceRgb, blendDestinationRgb, blendSourceAlpha, blendDestinationAlpha;
  GLint depthFunction, frontFace, cullFaceMode;
  GLfloat clearColor[4];
  GLint viewport[4];
  GLint texture;
};

struct WebGl {
  // Current values, as fixed-function GL keeps them.
  GLfloat color[4];
  GLfloat texCoord[2];
  GLfloat normal[3];
  GLfloat secondary[3];
  GLfloat materialAmbient[4];
  GLfloat materialDiffuse[4];
  // Capabilities the emulation does not keep (texturing it infers from the vertices).
  bool texturing;
  bool colorMaterial;
  bool colorSum;
  bool lighting;
  GLenum colorMaterialFace;
  GLenum colorMaterialMode;
  GLuint program;  // the program bound through the entry point; 0 is fixed function

  // The open glBegin block.
  bool inBlock;
  GLenum mode;
  bool blockSetsColor, blockSetsTexCoord, blockSetsNormal;
  std::vector<WebVertex> vertices;

  GLuint colorSumProgram;
  GLint colorSumSecondaryLocation;
  GLint colorSumTexturedLocation;
  std::vector<SavedAttributes> attributeStack;
};

WebGl webGl = {{1, 1, 1, 1},
               {0, 0},
               {0, 0, 1},
               {0, 0, 0},
               {0.2f, 0.2f, 0.2f, 1},
               {0.8f, 0.8f, 0.8f, 1},
               false,
               false,
               false,
               false,
               GL_FRONT_AND_BACK,
               GL_AMBIENT_AND_DIFFUSE,
               0,
               false,
               0,
               false,
               false,
               false,
               {},
               0,
               -1,
               -1,
               {}};

void copy(GLfloat* to, const GLfloat* from, int count) { std::memcpy(to, from, sizeof(GLfloat) * count); }

void setMaterial(GLenum name, GLfloat* kept, const GLfloat* value) {
  copy(kept, value, 4);
  glMaterialfv(GL_FRONT_AND_BACK, name, value);
}

// With colour material on, the current colour is the material's; the emulation only knows
// material calls, and ambient and diffuse one at a time.
void followColor() {
  if (!webGl.colorMaterial) return;
  const GLenum mode = webGl.colorMaterialMode;
  if (mode == GL_AMBIENT || mode == GL_AMBIENT_AND_DIFFUSE) setMaterial(GL_AMBIENT, webGl.materialAmbient, webGl.color);
  if (mode == GL_DIFFUSE || mode == GL_AMBIENT_AND_DIFFUSE) setMaterial(GL_DIFFUSE, webGl.materialDiffuse, webGl.color);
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

void setCapability(GLenum capability, bool on) {
  if (capability == GL_LIGHTING) webGl.lighting = on;
  // Normalizing is what the emulation always does; multisampling is the context's, set at creation.
  if (capability == GL_NORMALIZE || capability == GL_MULTISAMPLE) return;
  if (bool* kept = keptCapability(capability)) {
    *kept = on;
    // Turning colour material on makes the current colour the material at once.
    if (capability == GL_COLOR_MATERIAL && on) followColor();
    // The emulation infers texturing from the vertices, but takes the enable as well.
    if (capability != GL_TEXTURE_2D) return;
  }
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

void restoreCapability(GLenum capability, bool on) {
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

void webGlPushAttrib(GLbitfield) {
  SavedAttributes s;
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  s.cullFace = glIsEnabled(GL_CULL_FACE);
  s.blend = glIsEnabled(GL_BLEND);
  s.lighting = webGl.lighting;
  s.light0 = glIsEnabled(GL_LIGHT0);
  s.texturing = webGl.texturing;
  s.colorMaterial = webGl.colorMaterial;
  s.colorSum = webGl.colorSum;
  copy(s.color, webGl.color, 4);
  copy(s.texCoord, webGl.texCoord, 2);
  copy(s.normal, webGl.normal, 3);
  copy(s.secondary, webGl.secondary, 3);
  copy(s.materialAmbient, webGl.materialAmbient, 4);
  copy(s.materialDiffuse, webGl.materialDiffuse, 4);
  s.colorMaterialFace = webGl.colorMaterialFace;
  s.colorMaterialMode = webGl.colorMaterialMode;
  glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSourceRgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDestinationRgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSourceAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDestinationAlpha);
  glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunction);
  glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
  glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFaceMode);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
  webGl.attributeStack.push_back(s);
}

void webGlPopAttrib() {
  if (webGl.attributeStack.empty()) return;
  const SavedAttributes s = webGl.attributeStack.back();
  webGl.attributeStack.pop_back();
  restoreCapability(GL_DEPTH_TEST, s.depthTest);
  restoreCapability(GL_CULL_FACE, s.cullFace);
  restoreCapability(GL_BLEND, s.blend);
  restoreCapability(GL_LIGHTING, s.lighting);
  webGl.lighting = s.lighting;
  restoreCapability(GL_LIGHT0, s.light0);
  restoreCapability(GL_TEXTURE_2D, s.texturing);
  webGl.texturing = s.texturing;
  webGl.colorSum = s.colorSum;
  webGl.colorMaterial = false;  // the material comes back as saved, not from the colour
  setMaterial(GL_AMBIENT, webGl.materialAmbient, s.materialAmbient);
  setMaterial(GL_DIFFUSE, webGl.materialDiffuse, s.materialDiffuse);
  webGl.colorMaterialFace = s.colorMaterialFace;
  webGl.colorMaterialMode = s.colorMaterialMode;
  copy(webGl.texCoord, s.texCoord, 2);
  copy(webGl.normal, s.normal, 3);
  copy(webGl.secondary, s.secondary, 3);
  copy(webGl.color, s.color, 4);
  glColor4f(s.color[0], s.color[1], s.color[2], s.color[3]);
  webGl.colorMaterial = s.colorMaterial;
  glBlendFuncSeparate(static_cast<GLenum>(s.blendSourceRgb), static_cast<GLenum>(s.blendDestinationRgb),
                      static_cast<GLenum>(s.blendSourceAlpha), static_cast<GLenum>(s.blendDestinationAlpha));
  glDepthFunc(static_cast<GLenum>(s.depthFunction));
  glFrontFace(static_cast<GLenum>(s.frontFace));
  glCullFace(static_cast<GLenum>(s.cullFaceMode));
  glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
  glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
}

void webGlDrawBuffer(GLenum) {}

void webGlShadeModel(GLenum) {}

void webGlHint(GLenum target, GLenum mode) {
  if (target == GL_PERSPECTIVE_CORRECTION_HINT) return;
  glHint(target, mode);
}
