#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/shader_sources.h"

// Each source reaches the driver and standard output as one line: a // comment would swallow
// everything after it, and a version directive would leave the compatibility built-ins.
TEST(ShaderSources, AreSingleLinesOfGlsl110) {
  struct Source {
    const char* name;
    const unsigned char* text;
    std::size_t size;
  };
  const Source sources[] = {
      {"cubeVertexShader", cubeVertexShader, cubeVertexShaderSize},
      {"cubeFragmentShader", cubeFragmentShader, cubeFragmentShaderSize},
      {"passThroughVertexShader", passThroughVertexShader, passThroughVertexShaderSize},
      {"fxaaFragmentShader", fxaaFragmentShader, fxaaFragmentShaderSize},
      {"backgroundFragmentShader", backgroundFragmentShader, backgroundFragmentShaderSize},
      {"crtFragmentShader", crtFragmentShader, crtFragmentShaderSize},
  };
  for (const Source& source : sources) {
    const std::string text = shaderText(source.text);
    EXPECT_EQ(text.size(), source.size) << source.name << " holds a NUL byte";
    EXPECT_GT(text.size(), 40u) << source.name;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << source.name;
    EXPECT_EQ(text.find("//"), std::string::npos) << source.name;
    EXPECT_EQ(text.find("#version"), std::string::npos) << source.name;
    EXPECT_NE(text.find("void main()"), std::string::npos) << source.name;
  }
}
