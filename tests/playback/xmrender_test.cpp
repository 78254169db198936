// The xmrender tool as a user runs it: errors name the file and the reason and leave no output;
// a render holds exactly the requested stretch of the player's own output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/player.h"
#include "tests/playback/playback_fixtures.h"

namespace {

// Holds the outcome of one run of the tool. exitCode is the status from a normal exit, or -1 when
// the shell reports no normal exit. errors is everything the tool wrote to standard error.
struct RunResult {
  int exitCode;
  std::string errors;
};

// Test processes run side by side, so every name carries the process id.
std::string tempPath(const std::string& name) {
  return ::testing::TempDir() + "xmrender_" + std::to_string(getpid()) + "_" + name;
}

// Reads the file as raw bytes. If the file cannot be opened the stream fails at once, so the
// result is empty rather than an error.
std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// Runs the tool through the shell, throws its standard output away and sends standard error to a
// temporary file, which is read back and removed. The arguments reach the shell unquoted, so a
// caller whose paths may hold spaces must quote them itself.
RunResult runXmrender(const std::string& arguments) {
  std::string errorsPath = tempPath("stderr.txt");
  std::string command = std::string(XMRENDER_PATH) + " " + arguments + " >/dev/null 2>" + errorsPath;
  int status = std::system(command.c_str());
  std::vector<unsigned char> errors = readFile(errorsPath);
  std::remove(errorsPath.c_str());
  // The status from std::system is the wait status, so WIFEXITED and WEXITSTATUS decode it into
  // the tool's own exit code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(errors.begin(), errors.end())};
}

// Takes the first 44 bytes as the WAV header and reads the rest as little-endian 16-bit samples,
// left and right interleaved. An odd trailing byte is dropped.
std::vector<int16_t> wavSamples(const std::string& path) {
  std::vector<unsigned char> bytes = readFile(path);
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return samples;
}

// Four bad inputs: a path that does not exist, a text file that holds only the start of the XM
// signature, a song with 33 channels, and a directory. Each must exit with 1, name the path and
// the reason, and create no output file.
TEST(Xmrender, UnusableSongsFailWithTheFileAndReasonAndLeaveNoOutput) {
  std::string notXm = tempPath("notes.txt");
  std::ofstream(notXm) << "Extended Mod\n";
  XmSong tooWide = melodySong(125, 6);
  tooWide.channels = 33;
  std::string wide = tempPath("wide.xm");
  ASSERT_TRUE(saveXm(writeXm(tooWide), wide));

  const struct {
    std::string song;
    std::string reason;
  } cases[] = {
      {tempPath("missing.xm"), "No such file"},
      {notXm, "not an Extended Module"},
      {wide, "rejected"},
      {::testing::TempDir(), "cannot read"},
  };
  for (const auto& c : cases) {
    std::string out = tempPath("out.wav");
    // Removes any output left by an earlier case, so fileExists below reflects only this run.
    std::remove(out.c_str());
    // Single quotes keep each path one shell argument.
    RunResult result = runXmrender("'" + c.song + "' '" + out + "'");
    EXPECT_EQ(result.exitCode, 1) << c.song;
    EXPECT_NE(result.errors.find(c.song), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(c.reason), std::string::npos) << result.errors;
    EXPECT_FALSE(fileExists(out)) << c.song;
  }
  std::remove(notXm.c_str());
  std::remove(wide.c_str());
}

TEST(Xmrender, UnwritableOutputAndBadArgumentsFail) {
  std::string song = tempPath("ok.xm");
  ASSERT_TRUE(saveXm(writeXm(melodySong(125, 6)), song));
  // An output path inside a folder that does not exist must fail with 1 and name that path.
  RunResult result = runXmrender(song + " " + tempPath("no_such_folder/out.wav"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errors.find("no_such_folder/out.wav"), std::string::npos) << result.errors;

  // Usage errors exit with 2: no arguments, zero seconds, and a missing value. For --from the bad
  // values are empty, negative, trailing junk, and 4294967296, one past the 32-bit range.
  EXPECT_EQ(runXmrender("").exitCode, 2);
  EXPECT_EQ(runXmrender(song + " " + tempPath("x.wav") + " --seconds 0").exitCode, 2);
  EXPECT_EQ(runXmrender(song + " " + tempPath("x.wav") + " --seconds").exitCode, 2);
  for (const char* from : {"", "-1", "12x", "4294967296"}) {
    EXPECT_EQ(runXmrender(song + " " + tempPath("x.wav") + " --from " + from).exitCode, 2) << from;
  }
  // Past the end of the pass there is nothing to render unless a length is given.
  result = runXmrender(song + " " + tempPath("x.wav") + " --from 9999999");
  // Exit 1 here, not 2: the argument parses, but the start lies past the pass, and the message
  // points to --seconds.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errors.find("--seconds"), std::string::npos) << result.errors;
  EXPECT_FALSE(fileExists(tempPath("x.wav")));
  std::remove(song.c_str());
}

TEST(Xmrender, DefaultLengthIsOnePassAndTheAudioIsThePlayersOutput) {
  // Speed 1 at BPM 125: 48 rows in the order table, 882 frames each.
  std::vector<uint8_t> image = writeXm(melodySong(125, 1));
  std::string song = tempPath("pass.xm");
  std::string out = tempPath("pass.wav");
  ASSERT_TRUE(saveXm(image, song));
  RunResult result = runXmrender(song + " " + out);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::vector<int16_t> samples = wavSamples(out);
  // One pass is 48 rows of 882 frames, 42,336 frames, and each frame holds two samples.
  ASSERT_EQ(samples.size(), 48u * 882u * 2u);

  Module* module = loadImage(image);
  ASSERT_NE(module, nullptr);
  // Enough 884-frame blocks to cover the pass: 42,336 / 884 is 47 in integer division, plus one
  // gives 48 blocks, 42,432 frames. Only the first 42,336 frames are compared.
  std::vector<int16_t> reference = renderOffline(module, 48 * 882 / 884 + 1);
  freeModule(module);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), reference.begin()));

  // From a frame on: the rest of the pass, as the render from the start has it.
  result = runXmrender(song + " " + out + " --from 20001");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  samples = wavSamples(out);
  // Starting at frame 20001 leaves 42,336 − 20,001 = 22,335 frames.
  ASSERT_EQ(samples.size(), (48u * 882u - 20001u) * 2u);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), reference.begin() + 2 * 20001));

  result = runXmrender(song + " " + out + " --seconds 1.5");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // 1.5 seconds at 44,100 frames a second is 66,150 frames.
  EXPECT_EQ(wavSamples(out).size(), 66150u * 2u);
  std::remove(song.c_str());
  std::remove(out.c_str());
}

// With only an output path the tool renders its embedded song. Three seconds must come out as
// exactly 132,300 frames, and the peak above 500 shows the result is not silence.
TEST(Xmrender, RendersTheEmbeddedSongWithoutASongArgument) {
  std::string out = tempPath("embedded.wav");
  RunResult result = runXmrender(out + " --seconds 3");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::vector<int16_t> samples = wavSamples(out);
  ASSERT_EQ(samples.size(), 3u * 44100u * 2u);
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 500);
  std::remove(out.c_str());
}

}  // namespace
