/*
 * Tests the studio's source handling. classifySourceChange maps a folder and file name to a
 * SourceKind, and joinShaderLines turns a shader file on disk into the text the build embeds. A
 * SourceWatch started on a scratch tree reports real saves. The watch test follows a fixed order:
 * startSourceWatch, file writes, takeSourceChanges with a clock and a quiet time, then
 * stopSourceWatch, which is also called after a failed start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "gfx/shader_sources.h"
#include "tools/studio/source_kinds.h"
#include "tools/studio/source_watch.h"

TEST(StudioSources, SavedFilesAndWhatTheyAskFor) {
  struct Case {
    const char* folder;
    const char* name;
    SourceKind kind;
  };
  // Editor by-products (swap files, trailing tilde, hash-wrapped autosaves, .tmp) are never a
  // kind. A file counts only in its own folder, so logo.png under scoreFolder is none.
  const Case cases[] = {
      {shaderFolder, "crt.frag", SourceKind::shader},   {shaderFolder, "cube.vert", SourceKind::shader},
      {shaderFolder, ".crt.frag.swp", SourceKind::none}, {shaderFolder, "crt.frag~", SourceKind::none},
      {shaderFolder, "notes.txt", SourceKind::none},    {scoreFolder, "patterns.txt", SourceKind::score},
      {scoreFolder, "#patterns.txt#", SourceKind::none}, {imageFolder, "logo.png", SourceKind::image},
      {imageFolder, "logo.png.tmp", SourceKind::none},  {scoreFolder, "logo.png", SourceKind::none},
  };
  for (const Case& c : cases) EXPECT_EQ(classifySourceChange(c.folder, c.name).kind, c.kind) << c.folder << "/" << c.name;
}

// A shader file joined here is the very text the build compiles in, so a program rebuilt from an
// unchanged file draws exactly what the embedded one draws.
TEST(StudioSources, JoinedShaderFilesAreTheEmbeddedSources) {
  struct Case {
    const char* file;
    const unsigned char* embedded;
  };
  const Case cases[] = {{"cube.vert", cubeVertexShader},         {"cube.frag", cubeFragmentShader},
                        {"passthrough.vert", passThroughVertexShader}, {"fxaa.frag", fxaaFragmentShader},
                        {"background.frag", backgroundFragmentShader}, {"crt.frag", crtFragmentShader}};
  for (const Case& c : cases) {
    std::ifstream in(std::string(DEMO_SOURCE_DIR "/gfx/shaders/") + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(joinShaderLines(text), shaderText(c.embedded)) << c.file;
  }
  // Each line loses whitespace at both ends, CR and tab included; the empty line between b and c
  // leaves two spaces, and blank-only input joins to an empty string.
  EXPECT_EQ(joinShaderLines("a\r\n\t  b\n\nc \n"), "a b  c");
  EXPECT_EQ(joinShaderLines("\n \n"), "");
}

namespace {
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

// Saves seen through inotify: written in place or renamed over, each file once after a quiet
// spell, editor scratch files passed over; a tree that is not there is said so by name.
TEST(StudioSources, SavesInTheTreeAreSeenOnceWhenQuiet) {
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the unique directory path.
  char pattern[] = "/tmp/studio-watch-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  for (const char* folder : {"/gfx", "/gfx/shaders", "/assets", "/assets/song", "/assets/images"})
    ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);

  SourceWatch watch;
  std::string error;
  ASSERT_TRUE(startSourceWatch(watch, root, &error)) << error;
  writeFile(root + "/gfx/shaders/crt.frag", "a");
  // Two quick writes to crt.frag must still come out as one shader change.
  writeFile(root + "/gfx/shaders/crt.frag", "b");
  writeFile(root + "/assets/song/.patterns.txt.swp", "x");
  writeFile(root + "/assets/song/patterns.new", "score");
  // Renaming over the target is how an atomic save looks; neither the .swp file nor the .new name
  // is among the three changes expected.
  ASSERT_EQ(rename((root + "/assets/song/patterns.new").c_str(), (root + "/assets/song/patterns.txt").c_str()), 0);
  writeFile(root + "/assets/texts.cpp", "texts");

  // At 1000 ms with a 25 ms quiet spell nothing is handed out; at 1030 ms each file comes once in
  // the asserted order, and later nothing is left.
  EXPECT_TRUE(takeSourceChanges(watch, 1000, 25).empty()) << "handed out before the quiet spell";
  const std::vector<SourceChange> changes = takeSourceChanges(watch, 1030, 25);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].kind, SourceKind::shader);
  EXPECT_EQ(changes[0].name, "crt.frag");
  EXPECT_EQ(changes[1].kind, SourceKind::score);
  EXPECT_EQ(changes[2].kind, SourceKind::texts);
  EXPECT_TRUE(takeSourceChanges(watch, 2000, 25).empty());
  stopSourceWatch(watch);
  std::filesystem::remove_all(root);

  // Started on a missing tree, the watch fails with the missing shader folder in the error, yields
  // no changes, and can still be stopped.
  EXPECT_FALSE(startSourceWatch(watch, root + "/gone", &error));
  EXPECT_NE(error.find(root + "/gone/gfx/shaders"), std::string::npos) << error;
  EXPECT_TRUE(takeSourceChanges(watch, 5000, 25).empty());
  stopSourceWatch(watch);
}
