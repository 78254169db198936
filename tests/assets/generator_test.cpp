// The committed pictures are exactly what the generator writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, which the check on the committed file
// catches.
std::vector<char> readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder, removed again however the test ends.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // mkdtemp overwrites the trailing XXXXXX in the string's own buffer; on failure path stays
    // empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "imagegen-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

TEST(ImageGenerator, ReproducesTheCommittedFilesByteForByte) {
  const TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::filesystem::path& out = temp.path;
  // Both paths are quoted so spaces survive the shell; the output folder is the generator's only
  // argument.
  const std::string command = std::string("\"") + IMAGEGEN_PATH + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const char* files[] = {"logo.png",    "big_font.png", "glint.png",        "name_tile.png", "logo_glow.png",
                         "small_font.png", "pointer.png", "shell_window.png", "disk_hand.png"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::vector<char> committed = readAll(std::filesystem::path(ASSET_IMAGES_DIR) / file);
    const std::vector<char> generated = readAll(out / file);
    ASSERT_FALSE(committed.empty());
    // Comparing sizes first reports a length mismatch on its own, apart from differing bytes.
    EXPECT_EQ(generated.size(), committed.size());
    EXPECT_TRUE(generated == committed);
  }
}

}  // namespace
