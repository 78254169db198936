/*
 * Keeps a running show in step with edited sources: shader programs, pictures, the texts file and
 * the compiled song. startLiveSources records the tree and compiler paths and makes a private
 * temporary folder. Each reload builds the new object first and swaps it into demoResources or the
 * texts only on success; on failure it reports through tellStudio and keeps the old one. The score
 * compiler runs as a child process: startScoreCompile starts it, and repeated calls to
 * finishedScoreCompile collect it, test-load its output and then make it the player's memory
 * image. finishLiveSources stops any child, removes the folder and clears that image.
 */
#include "tools/studio/live_sources.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gfx/demo_resources.h"
#include "gfx/graphics_startup.h"
#include "gfx/image_texture.h"
#include "gfx/shader_program.h"
#include "gfx/vignette_map.h"
#include "player/file_access.h"
#include "player/module.h"
#include "player/player.h"

// Passed to posix_spawn so the compiler inherits this process's environment.
extern char** environ;

namespace {
// Ties a program's two shader files to the DemoResources member holding it; three programs share
// passthrough.vert, so one changed file can rebuild several.
struct ProgramSources {
  const char* name;
  const char* vertex;
  const char* fragment;
  GLuint DemoResources::*program;
};
const ProgramSources programSources[] = {
    {"cube", "cube.vert", "cube.frag", &DemoResources::cubeProgram},
    {"fxaa", "passthrough.vert", "fxaa.frag", &DemoResources::fxaaProgram},
    {"background", "passthrough.vert", "background.frag", &DemoResources::backgroundProgram},
    {"crt", "passthrough.vert", "crt.frag", &DemoResources::crtProgram},
};

// Ties a picture file to its texture member and to the ink member that loadImageTexture fills.
struct ImageFile {
  const char* file;
  GLuint DemoResources::*texture;
  ImageInk DemoResources::*ink;  // null where no drawing needs it
};
const ImageFile imageFiles[] = {
    {"logo.png", &DemoResources::logoTexture, &DemoResources::logoInk},
    {"big_font.png", &DemoResources::bigFontTexture, nullptr},
    {"glint.png", &DemoResources::glintTexture, nullptr},
    {"name_tile.png", &DemoResources::nameTileTexture, nullptr},
    {"logo_glow.png", &DemoResources::logoGlowTexture, &DemoResources::logoGlowInk},
    {"small_font.png", &DemoResources::smallFontTexture, nullptr},
    {"pointer.png", &DemoResources::pointerTexture, nullptr},
    {"shell_window.png", &DemoResources::shellWindowTexture, nullptr},
    {"disk_hand.png", &DemoResources::diskHandTexture, nullptr},
};

// False when the file cannot be opened or the stream goes bad; an empty file yields true with
// empty text.
bool readWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
}  // namespace

void tellStudio(LiveSources& live, const std::string& text) {
  std::fprintf(stderr, "studio: %s\n", text.c_str());
  live.message = text;
}

bool startLiveSources(LiveSources& live, const std::string& root, const std::string& songc) {
  live = LiveSources{};
  live.root = root;
  live.songc = songc;
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char pattern[] = "/tmp/studio-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  live.workDir = pattern;
  return true;
}

void finishLiveSources(LiveSources& live) {
  if (live.compiler > 0) {
    // SIGTERM is followed by a blocking waitpid so the child is reaped before the pid is cleared.
    kill(live.compiler, SIGTERM);
    waitpid(live.compiler, nullptr, 0);
    live.compiler = 0;
  }
  if (!live.workDir.empty()) {
    // song.xm is the only file the compile writes here, and rmdir removes only an empty folder.
    std::remove((live.workDir + "/song.xm").c_str());
    rmdir(live.workDir.c_str());
  }
  // The player and the scenes must not read what goes away with this record.
  setMemoryFileImage(nullptr, 0);
  showCompiledTexts();
}

bool reloadShader(LiveSources& live, const std::string& name) {
  bool all = true;
  for (const ProgramSources& p : programSources) {
    // A file in no program's pair leaves `all` true.
    if (name != p.vertex && name != p.fragment) continue;
    const std::string folder = live.root + "/" + shaderFolder + "/";
    std::string vertex, fragment;
    // Both files are read even when only one changed, because the program is built from the pair.
    if (!readWholeFile(folder + p.vertex, &vertex) || !readWholeFile(folder + p.fragment, &fragment)) {
      tellStudio(live, std::string("shader program \"") + p.name + "\": cannot read " + p.vertex + " or " +
                           p.fragment + "; the last good program runs");
      all = false;
      continue;
    }
    std::string log;
    const GLuint program =
        buildReplacementProgram(joinShaderLines(vertex).c_str(), joinShaderLines(fragment).c_str(), &log);
    if (!program) {
      tellStudio(live, std::string("shader program \"") + p.name + "\" (" + name +
                           ") does not build; the last good program runs:\n" + log);
      all = false;
      continue;
    }
    // The old program is deleted only after its replacement has built; uniform locations belong to
    // a program, so they are looked up again after the swap.
    deleteReplacedProgram(demoResources.*p.program);
    demoResources.*p.program = program;
    lookUpProgramUniforms();
    if (p.program == &DemoResources::crtProgram) {
      // The CRT pass draws with the program that reads the vignette map: made again from the
      // new sources, or left out when they no longer have that vignette.
      dropVignetteMap();
      prepareVignetteMap(joinShaderLines(vertex).c_str(), joinShaderLines(fragment).c_str());
    }
    tellStudio(live, std::string("shader program \"") + p.name + "\" rebuilt from " + name);
  }
  return all;
}

bool reloadImage(LiveSources& live, const std::string& name) {
  for (const ImageFile& image : imageFiles) {
    // A name missing from the table returns false without any message.
    if (name != image.file) continue;
    std::string bytes;
    if (!readWholeFile(live.root + "/" + imageFolder + "/" + name, &bytes)) {
      tellStudio(live, "picture " + name + " cannot be read; the last good one shows");
      return false;
    }
    ImageInk ink{};
    const GLuint texture = loadImageTexture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &ink);
    if (!texture) {
      tellStudio(live, "picture " + name + " " + imageTextureFailure() + "; the last good one shows");
      return false;
    }
    // The old texture is deleted only once the new one has loaded.
    glDeleteTextures(1, &(demoResources.*image.texture));
    demoResources.*image.texture = texture;
    if (image.ink) demoResources.*image.ink = ink;
    glBindTexture(GL_TEXTURE_2D, 0);
    tellStudio(live, "picture " + name + " reloaded");
    return true;
  }
  return false;
}

bool reloadTexts(LiveSources& live) {
  std::string source;
  std::string error;
  EditedTexts texts;
  // Read and parse failures both reach the message below; live.texts changes only after a
  // successful parse.
  if (!readWholeFile(live.root + "/" + textsFolder + "/" + textsFile, &source)) {
    error = "cannot be read";
  } else if (parseTextsSource(source, &texts, &error)) {
    live.texts = std::move(texts);
    showEditedTexts(live.texts);
    tellStudio(live, std::string("texts reloaded from ") + textsFile);
    return true;
  }
  tellStudio(live, std::string(textsFile) + ": " + error + "; the last good texts show");
  return false;
}

void startScoreCompile(LiveSources& live) {
  // Only one child runs at a time; any number of changes during a compile lead to just one more
  // run, started from finishedScoreCompile.
  if (live.compiler > 0) {
    live.recompileAfter = true;
    return;
  }
  const std::string scoreDir = live.root + "/" + scoreFolder;
  const std::string out = live.workDir + "/song.xm";
  // Removed first so that a compile which writes nothing is reported as such instead of reloading
  // the old output.
  std::remove(out.c_str());
  // The compiler gets its paths as arguments of its own, never through a shell.
  char* const argv[] = {const_cast<char*>(live.songc.c_str()), const_cast<char*>(scoreDir.c_str()),
                        const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number rather than -1 and does not search PATH, so songc must be
  // a path; on failure compiler stays 0.
  const int failed = posix_spawn(&pid, live.songc.c_str(), nullptr, nullptr, argv, environ);
  if (failed != 0) {
    tellStudio(live, "cannot start the score compiler " + live.songc + "; the last good song plays");
    return;
  }
  live.compiler = pid;
  tellStudio(live, "compiling the score...");
}

bool finishedScoreCompile(LiveSources& live) {
  if (live.compiler <= 0) return false;
  int status = 0;
  // With WNOHANG this returns 0 while the child still runs, so callers poll until it ends.
  if (waitpid(live.compiler, &status, WNOHANG) != live.compiler) return false;
  live.compiler = 0;
  bool taken = false;
  std::string bytes;
  // Being killed by a signal counts as a failure, just like a nonzero exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    tellStudio(live, "the score does not compile (the compiler's words are above); the last good song plays");
  } else if (!readWholeFile(live.workDir + "/song.xm", &bytes) || bytes.empty()) {
    tellStudio(live, "the score compiler wrote no song; the last good song plays");
  } else {
    // The player takes the new song only if it loads; the old image stays set until then.
    std::vector<unsigned char> image(bytes.begin(), bytes.end());
    setMemoryFileImage(image.data(), image.size());
    installModuleFileCallbacks();
    Module* song = loadModule();
    if (song) {
      // Only parsed, never played: released without touching the song that plays.
      releaseModule(song);
      live.songImage.swap(image);
      setMemoryFileImage(live.songImage.data(), live.songImage.size());
      tellStudio(live, "song reloaded from the score");
      taken = true;
    } else {
      // The local buffer is freed when this block ends, so the image is pointed back at the last
      // good song, or cleared when there is none (the embedded song).
      if (live.songImage.empty()) {
        setMemoryFileImage(nullptr, 0);
      } else {
        setMemoryFileImage(live.songImage.data(), live.songImage.size());
      }
      tellStudio(live, "the compiled song does not load; the last good song plays");
    }
  }
  // Checked after every outcome, so a change made during a failed compile still triggers a new
  // run.
  if (live.recompileAfter) {
    live.recompileAfter = false;
    startScoreCompile(live);
  }
  return taken;
}
