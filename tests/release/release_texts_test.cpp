// The release archive's texts: plain ASCII that reads in a fixed-width font of 80 columns, and a
// file_id.diz within the 10 lines of 45 columns that archive lists show.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct TextLimits {
  const char* file;
  size_t maxLines;
  size_t maxColumns;
};

TEST(ReleaseTexts, PlainAsciiWithinTheirColumns) {
  // The release date (ten characters) replaces a longer placeholder, so the limits hold for both.
  const TextLimits texts[] = {{"orvandel-skyline.nfo", 200, 79}, {"file_id.diz", 10, 45}};
  for (const TextLimits& t : texts) {
    const std::vector<std::string> lines = linesOf(std::string(RELEASE_TEXTS_DIR) + "/" + t.file);
    EXPECT_GT(lines.size(), 0u) << t.file;
    EXPECT_LE(lines.size(), t.maxLines) << t.file;
    for (size_t n = 0; n < lines.size(); ++n) {
      EXPECT_LE(lines[n].size(), t.maxColumns) << t.file << " line " << n + 1;
      for (char c : lines[n]) EXPECT_TRUE(c >= 32 && c <= 126) << t.file << " line " << n + 1;
    }
  }
}

}  // namespace
