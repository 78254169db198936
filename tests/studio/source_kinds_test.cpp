#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "gfx/shader_sources.h"
#include "tools/studio/source_kinds.h"

TEST(StudioSources, SavedFilesAndWhatTheyAskFor) {
  struct Case {
    const char* folder;
    const char* name;
    SourceKind kind;
  };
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
  EXPECT_EQ(joinShaderLines("a\r\n\t  b\n\nc \n"), "a b  c");
  EXPECT_EQ(joinShaderLines("\n \n"), "");
}
