#include "gfx/vignette_map.h"

#include <string>

#include "gfx/demo_resources.h"
#include "gfx/gl_entry_points.h"
#include "gfx/shader_program.h"
#include "gfx/texture_object.h"
#include "gfx/view_setup.h"

namespace {

// Both programs are made from the CRT's own source, so the vignette is the very expression the
// CRT evaluates, compiled by the same driver: the texture holds the same float, bit for bit.
const char* const vignetteUse = "* vignette(uv) *";
const char* const mainOpening = "void main() {";

bool replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// The CRT program reading the vignette from texture unit 1.
std::string mappedCrtSource(const std::string& crt) {
  std::string text = "uniform sampler2D vignetteMap; " + crt;
  if (!replaceOnce(text, vignetteUse, "* texture2D(vignetteMap, uv).r *")) return "";
  return text;
}

// The CRT source whose entry point writes the vignette of each pixel; its own main is kept,
// renamed, so that every function it relies on is compiled as it is there.
std::string vignetteFillSource(const std::string& crt) {
  std::string text = crt;
  if (!replaceOnce(text, mainOpening,
                   "void main() { gl_FragColor = vec4(vignette(gl_FragCoord.xy / resolution)); } "
                   "void crtMain() {")) {
    return "";
  }
  return text;
}

void dropPrograms(GLuint fill, GLuint mapped) {
  deleteReplacedProgram(fill);
  deleteReplacedProgram(mapped);
}

}  // namespace

void prepareVignetteMap(const char* vertexSource, const char* crtSource) {
  const GlEntryPoints& gl = glEntryPoints;
  DemoResources& r = demoResources;
  r.crtMappedProgram = 0;
  r.vignetteTexture = 0;

  const std::string crt = crtSource;
  const std::string mapped = mappedCrtSource(crt);
  const std::string fill = vignetteFillSource(crt);
  if (mapped.empty() || fill.empty()) return;
  std::string log;
  const GLuint fillProgram = buildReplacementProgram(vertexSource, fill.c_str(), &log);
  const GLuint mappedProgram = buildReplacementProgram(vertexSource, mapped.c_str(), &log);
  if (!fillProgram || !mappedProgram) {
    dropPrograms(fillProgram, mappedProgram);
    return;
  }

  // Made on unit 1, where it stays, so that unit 0 keeps the texture the passes left there.
  gl.glActiveTexture(GL_TEXTURE1);
  GLuint texture = createTextureObject(GL_NEAREST, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 640, 480, 0, GL_RED, GL_FLOAT, nullptr);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, r.flatTarget);
  gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool drawable = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (drawable) {
    // The quad the CRT pass draws, over the whole target: each pixel runs once, at its centre.
    setup2DView(640, 480);
    glLoadIdentity();
    glFrontFace(GL_CW);
    gl.glUseProgram(fillProgram);
    drawViewQuad(640, 480);
  }
  // Detach before the texture can be read, and before it is deleted when unusable.
  gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.cubeViewTexture, 0);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glUseProgram(0);
  deleteReplacedProgram(fillProgram);
  if (!drawable) {
    glDeleteTextures(1, &texture);  // unbinds it from unit 1 as well
    deleteReplacedProgram(mappedProgram);
    return;
  }

  gl.glUseProgram(mappedProgram);
  r.crtMappedTimeLocation = gl.glGetUniformLocation(mappedProgram, "time");
  r.crtMappedKickLocation = gl.glGetUniformLocation(mappedProgram, "kick");
  gl.glUniform1i(gl.glGetUniformLocation(mappedProgram, "iChannel0"), 0);
  gl.glUniform1i(gl.glGetUniformLocation(mappedProgram, "vignetteMap"), 1);
  gl.glUseProgram(0);
  r.vignetteTexture = texture;
  r.crtMappedProgram = mappedProgram;
}

void dropVignetteMap() {
  DemoResources& r = demoResources;
  deleteReplacedProgram(r.crtMappedProgram);
  if (r.vignetteTexture) glDeleteTextures(1, &r.vignetteTexture);
  r.crtMappedProgram = 0;
  r.vignetteTexture = 0;
}
