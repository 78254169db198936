// demo-capture as a user runs it: one frame, a numbered sequence, and refused arguments.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int runCapture(const std::string& arguments) {
  // Standard error stays visible, so a failure says why in the test log.
  const std::string command = std::string(DEMO_CAPTURE_PATH) + " " + arguments + " >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path scratchDirectory(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string("demo_capture_test_") + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct Png {
  int width = 0, height = 0;
  unsigned char* pixels = nullptr;
  ~Png() { stbi_image_free(pixels); }
  int at(int x, int y, int channel) const { return pixels[(y * width + x) * 3 + channel]; }
};

void load(const fs::path& path, Png& png) {
  int channels = 0;
  png.pixels = stbi_load(path.c_str(), &png.width, &png.height, &channels, 3);
  ASSERT_NE(png.pixels, nullptr) << path;
}

TEST(DemoCapture, OneFrameAsTheWindowShowsIt) {
  fs::path dir = scratchDirectory("one");
  ASSERT_EQ(runCapture("--at 1000 --kick 0 --neon 0 --out " + (dir / "black.png").string()), 0);
  ASSERT_EQ(runCapture("--at 3000 --out " + (dir / "disk.png").string()), 0);
  Png black, disk;
  load(dir / "black.png", black);
  load(dir / "disk.png", disk);
  ASSERT_EQ(black.width, 640);
  ASSERT_EQ(black.height, 480);
  // Top row first: the white screen of the disk phase around the picture, black before 2000 ms.
  for (int c = 0; c < 3; ++c) {
    EXPECT_LE(black.at(320, 60, c), 14);
    EXPECT_GE(disk.at(320, 60, c), 200);
  }
  fs::remove_all(dir);
}

TEST(DemoCapture, SequenceAtTheFrameRate) {
  fs::path dir = scratchDirectory("sequence");
  ASSERT_EQ(runCapture("--from 26000 --to 26100 --fps 25 --out " + dir.string()), 0);
  // 26000, 26040 and 26080 ms.
  EXPECT_TRUE(fs::exists(dir / "frame000000.png"));
  EXPECT_TRUE(fs::exists(dir / "frame000002.png"));
  EXPECT_FALSE(fs::exists(dir / "frame000003.png"));
  fs::remove_all(dir);
}

bool sameFile(const fs::path& a, const fs::path& b) {
  const std::string command = "cmp -s " + a.string() + " " + b.string();
  return std::system(command.c_str()) == 0;
}

// --calm reaches the strips and nothing before them.
TEST(DemoCapture, CalmShowOnRequest) {
  fs::path dir = scratchDirectory("calm");
  for (const char* at : {"12000", "14100"}) {
    const std::string kick = std::string("--at ") + at + " --kick 0 --neon 0 --out ";
    ASSERT_EQ(runCapture(kick + (dir / (std::string("faithful") + at + ".png")).string()), 0);
    ASSERT_EQ(runCapture("--calm " + kick + (dir / (std::string("calm") + at + ".png")).string()), 0);
  }
  EXPECT_TRUE(sameFile(dir / "faithful12000.png", dir / "calm12000.png"));
  EXPECT_FALSE(sameFile(dir / "faithful14100.png", dir / "calm14100.png"));
  fs::remove_all(dir);
}

TEST(DemoCapture, RefusesWhatItCannotDo) {
  fs::path dir = scratchDirectory("refused");
  const std::string out = (dir / "x.png").string();
  EXPECT_EQ(runCapture("--at 1000"), 2);                                 // no --out
  EXPECT_EQ(runCapture("--at -5 --out " + out), 2);                      // before time 0
  EXPECT_EQ(runCapture("--from 2000 --to 1000 --fps 10 --out " + dir.string()), 2);
  EXPECT_EQ(runCapture("--at 1000 --neon 1 --out " + out), 2);           // neon without a kick
  EXPECT_EQ(runCapture("--at 1000 --neon 3 --kick 0 --out " + out), 2);  // no such colour
  EXPECT_EQ(runCapture("--at 1000 --caption --out " + out), 2);         // a caption opens a video
  // The program has ended by then: nothing is written.
  EXPECT_EQ(runCapture("--at 9001 --quit 6000 --kick 0 --out " + out), 1);
  EXPECT_FALSE(fs::exists(out));
  fs::remove_all(dir);
}

}  // namespace
