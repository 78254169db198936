/*
 * Tests loadGlEntryPointsWith using a fake fetch function that records each name it is asked for
 * and withholds the names listed in absentNames. Fault boxes go to recordBox instead of the real
 * graphicsFaultBox. Each test must call resetFakes before loading, because all three vectors are
 * namespace globals that keep their contents between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gl_entry_points.h"
#include "gfx/graphics_fault.h"

namespace {
std::vector<std::string> fetchedNames;
std::vector<std::string> absentNames;
std::vector<std::string> boxes;

// Names are logged before the absent check, so withheld entries still appear in fetchedNames.
// Every present name gets the same non-null address, that of a function-local static int.
void* fakeFetch(const char* name) {
  fetchedNames.push_back(name);
  for (const std::string& absent : absentNames) {
    if (absent == name) return nullptr;
  }
  static int stand_in;
  return &stand_in;
}

// Joins caption and text as "caption|text" so one string search can check both.
void recordBox(const char* text, const char* caption) { boxes.push_back(std::string(caption) + "|" + text); }

void resetFakes(std::vector<std::string> absent) {
  fetchedNames.clear();
  boxes.clear();
  absentNames = std::move(absent);
  graphicsFaultBox = recordBox;
}
}  // namespace

TEST(GlEntryPoints, AreFetchedByNameInTableOrder) {
  resetFakes({});
  EXPECT_TRUE(loadGlEntryPointsWith(fakeFetch));
  const std::vector<std::string> expected = {
      "glCreateProgram",       "glAttachShader",         "glLinkProgram",         "glGetProgramiv",
      "glGetProgramInfoLog",   "glUseProgram",           "glGetUniformLocation",  "glCreateShader",
      "glShaderSource",        "glCompileShader",        "glGetShaderiv",         "glGetShaderInfoLog",
      "glUniform1f",           "glUniform3f",            "glUniform1i",           "glGenFramebuffers",
      "glFramebufferTexture2D", "glBindFramebuffer",     "glGenRenderbuffers",    "glBindRenderbuffer",
      "glRenderbufferStorage", "glFramebufferRenderbuffer", "glCheckFramebufferStatus", "glSecondaryColor3f",
      "glActiveTexture"};
  EXPECT_EQ(fetchedNames, expected);
  EXPECT_TRUE(boxes.empty());
  EXPECT_NE(glEntryPoints.glActiveTexture, nullptr);
}

TEST(GlEntryPoints, MissingOnesAreNamedInOneErrorBox) {
  resetFakes({"glUniform3f", "glSecondaryColor3f"});
  EXPECT_FALSE(loadGlEntryPointsWith(fakeFetch));
  // Every entry is still fetched before the check.
  EXPECT_EQ(fetchedNames.size(), 25u);
  ASSERT_EQ(boxes.size(), 1u);
  // rfind starting at position 0 can match only at the front, so this passes only when the box's
  // caption is exactly "Error".
  EXPECT_EQ(boxes[0].rfind("Error|", 0), 0u) << boxes[0];
  // Missing names are listed in table order, separated by ", ", so glUniform3f comes before
  // glSecondaryColor3f.
  EXPECT_NE(boxes[0].find("glUniform3f, glSecondaryColor3f"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[0].find("glUniform1f"), std::string::npos) << boxes[0];
}
