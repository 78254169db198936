// demo-capture --video as a user runs it: lossless captures decode to exactly the frames that
// --at renders and to exactly the song xmrender renders, placed at 13,700 ms; an .mp4 has the
// streams players take; failures and interrupts leave no file behind and keep an older one.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "player/wav_reader.h"
#include "scenes/demo_state.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/flash_caption.h"

// The process environment, passed on unchanged to the capture that the interrupt test spawns
// directly.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// One RGB24 frame of 640 by 480 is 921,600 bytes; decoded videos are compared as runs of such
// frames.
constexpr int width = 640, height = 480, frameBytes = width * height * 3;
// Kept in integers: 13,700 * 441 / 10 = 604,170 sample frames.
constexpr int64_t musicStartSample = 13700 * 441 / 10;  // 13,700 ms at 44,100 Hz

struct RunResult {
  int exitCode;
  std::string errors;
};

// Reads a whole file as bytes; a file that cannot be opened yields an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command line; standard error is kept for the checks and shown in the log.
RunResult run(const std::string& command, const fs::path& errorsFile) {
  // The redirections are appended last, so a command ending in " #" turns them into a shell
  // comment and keeps its own output.
  const int status = std::system((command + " >/dev/null 2>" + errorsFile.string()).c_str());
  // A command that a signal ended reports -1 rather than an exit code.
  RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(errorsFile)};
  fs::remove(errorsFile);
  if (result.exitCode != 0) std::printf("%s\n-> %d: %s\n", command.c_str(), result.exitCode, result.errors.c_str());
  return result;
}

std::string capture(const std::string& arguments) { return std::string(DEMO_CAPTURE_PATH) + " " + arguments; }

// Without any display: the tool must find the offscreen driver by itself.
std::string headless(const std::string& command) {
  // env -u clears these variables for this one command only.
  return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + command;
}

// The process id in the name keeps concurrent test runs apart, and anything an earlier run left is
// removed first.
fs::path scratch(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string("video_capture_test_") + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Only the video stream is decoded, to raw RGB24, so the result is every frame back to back, each
// frameBytes long at the unscaled size.
std::vector<unsigned char> decodeFrames(const fs::path& video, const fs::path& dir) {
  const fs::path raw = dir / "frames.rgb";
  EXPECT_EQ(run("ffmpeg -v error -y -i " + video.string() + " -map 0:v -f rawvideo -pix_fmt rgb24 " + raw.string(),
                dir / "ffmpeg.txt").exitCode, 0);
  std::string bytes = readText(raw);
  fs::remove(raw);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The interleaved samples of a WAV file, which is then removed.
std::vector<int16_t> takeWavSamples(const fs::path& wav) {
  std::vector<int16_t> samples;
  std::string error;
  EXPECT_TRUE(readWavFile(wav.c_str(), samples, error)) << error;
  fs::remove(wav);
  return samples;
}

// Interleaved left and right, as the audio stream decodes.
std::vector<int16_t> decodeSound(const fs::path& video, const fs::path& dir) {
  const fs::path wav = dir / "sound.wav";
  EXPECT_EQ(run("ffmpeg -v error -y -i " + video.string() + " -map 0:a -c:a pcm_s16le -f wav " + wav.string(),
                dir / "ffmpeg.txt").exitCode, 0);
  return takeWavSamples(wav);
}

// The song through the player's own output from its start, as xmrender writes it.
std::vector<int16_t> songSamples(const std::string& arguments, const fs::path& dir) {
  const fs::path wav = dir / "song.wav";
  EXPECT_EQ(run(std::string(XMRENDER_PATH) + " " + wav.string() + " " + arguments, dir / "xmrender.txt").exitCode, 0);
  return takeWavSamples(wav);
}

// stbi_load is asked for 3 channels, so the image comes back as RGB24 like the decoded video.
std::vector<unsigned char> loadPng(const fs::path& path) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
  EXPECT_NE(pixels, nullptr) << path;
  if (!pixels) return {};
  std::vector<unsigned char> rgb(pixels, pixels + w * h * 3);
  stbi_image_free(pixels);
  return rgb;
}

// The frame demo-capture --at writes for ms, with the live kicks of the loop at fps.
std::vector<unsigned char> atRender(int32_t ms, int fps, const std::string& extra, const fs::path& dir) {
  const fs::path png = dir / ("at" + std::to_string(ms) + ".png");
  EXPECT_EQ(run(capture("--at " + std::to_string(ms) + " --fps " + std::to_string(fps) + " " + extra + " --out " +
                        png.string()),
                dir / "at.txt").exitCode, 0);
  std::vector<unsigned char> rgb = loadPng(png);
  fs::remove(png);
  return rgb;
}

// False when the decoded run is too short for the index or the expected image did not load at full
// size, so a failed decode is never compared out of range.
bool sameFrame(const std::vector<unsigned char>& decoded, size_t index, const std::vector<unsigned char>& expected) {
  return decoded.size() >= (index + 1) * frameBytes && expected.size() == frameBytes &&
         std::equal(expected.begin(), expected.end(), decoded.begin() + index * frameBytes);
}

// Kick times the replayed main loop at fps stamps between two frame times.
std::vector<int32_t> kicksBetween(int fps, int32_t fromMs, int32_t toMs) {
  ShowSettings settings{};
  settings.fps = fps;
  ShowReplay replay;
  startShowReplay(replay, settings);
  std::vector<int32_t> kicks;
  for (int64_t k = 0; showReplayFrameMs(replay, k) < toMs; ++k) {
    const int32_t before = kickSync.lastKickMs;
    advanceShowReplay(replay, showReplayFrameMs(replay, k));
    if (kickSync.lastKickMs != before && showReplayFrameMs(replay, k) >= fromMs) kicks.push_back(kickSync.lastKickMs);
  }
  finishShowReplay(replay);
  return kicks;
}

TEST(VideoCapture, LosslessFramesAndSoundAcrossTheMusicStartAndAKick) {
  const fs::path dir = scratch("lossless");
  const int fps = 4;
  const int32_t from = 13500, to = 19500;
  // The span is worth its frames only with a kick whose flash (420 ms) a frame shows.
  const std::vector<int32_t> kicks = kicksBetween(fps, from, to);
  ASSERT_FALSE(kicks.empty());
  // The frame one step after the first kick, 250 ms later at 4 frames a second, which is still
  // inside the flash.
  const int32_t kickFrameMs = kicks.front() + 1000 / fps;
  ASSERT_LT(kickFrameMs, to);

  const fs::path video = dir / "span.mkv";
  ASSERT_EQ(run(headless(capture("--video " + video.string() + " --from 13500 --to 19500 --fps 4")),
                dir / "capture.txt").exitCode, 0);

  const std::vector<unsigned char> frames = decodeFrames(video, dir);
  // 6,000 ms at 4 frames a second gives 24 frames, from 13,500 to 19,250 ms.
  const size_t frameCount = (to - from) * fps / 1000;
  ASSERT_EQ(frames.size(), frameCount * frameBytes);
  EXPECT_EQ(run("ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of csv=p=0 " +
                    video.string() + " | grep -qx 4/1",
                dir / "ffprobe.txt").exitCode, 0);
  // Every frame as the tool draws it at the same time with the kicks of the same loop: the PNG
  // sequence for all of them (one process), and --at on its own for the first, the first with
  // music and the kick's.
  const fs::path pngs = dir / "frames";
  ASSERT_EQ(run(capture("--from 13500 --to 19250 --fps 4 --out " + pngs.string()), dir / "pngs.txt").exitCode, 0);
  for (size_t n = 0; n < frameCount; ++n) {
    char name[32];
    // Names are six-digit, zero-padded frame numbers counted from the first frame of the span.
    std::snprintf(name, sizeof name, "frame%06zu.png", n);
    EXPECT_TRUE(sameFrame(frames, n, loadPng(pngs / name))) << "frame " << n << " at " << from + n * 250 << " ms";
  }
  for (int32_t ms : {from, 13750, kickFrameMs}) {
    // (ms - from) / 250 picks the video frame for ms; for 13,750 that is frame 1, the first frame
    // after the music starts at 13,700.
    EXPECT_TRUE(sameFrame(frames, (ms - from) / 250, atRender(ms, fps, "", dir))) << "frame at " << ms << " ms";
  }

  // Silence until 13,700 ms, then the song from its first sample, bit for bit.
  const std::vector<int16_t> sound = decodeSound(video, dir);
  const std::vector<int16_t> song = songSamples("--seconds 6", dir);
  // 13,700 - 13,500 ms is 200 ms, that is 8,820 sample frames or 17,640 interleaved values of
  // silence.
  const size_t silent = (musicStartSample - int64_t{from} * 441 / 10) * 2;
  ASSERT_EQ(sound.size(), size_t{(to - from) * 441 / 10 * 2});
  for (size_t i = 0; i < silent; ++i) ASSERT_EQ(sound[i], 0) << "sample " << i / 2;
  // The render must reach at least as far as the 255,780 sample frames after the silence, which
  // are compared with the song from its first sample.
  ASSERT_GE(song.size(), sound.size() - silent);
  EXPECT_TRUE(std::equal(sound.begin() + silent, sound.end(), song.begin()));
  fs::remove_all(dir);
}

TEST(VideoCapture, LaterSpansHearTheSongWhereTheShowIs) {
  const fs::path dir = scratch("later");
  const fs::path video = dir / "later.mkv";
  // 30,000 ms is 16.3 s into the song; 7 frames a second do not divide the millisecond grid.
  ASSERT_EQ(run(capture("--video " + video.string() + " --from 30000 --to 30500 --fps 7"), dir / "capture.txt").exitCode,
            0);
  const std::vector<int16_t> sound = decodeSound(video, dir);
  const std::vector<int16_t> song = songSamples("--seconds 17", dir);
  // Frames 210 to 213 of the 7-per-second grid, from 30,000 ms (exactly) to 30,571.4 ms.
  const int64_t first = 210 * 44100 / 7, end = 214 * 44100 / 7;
  ASSERT_EQ(sound.size(), size_t(end - first) * 2);
  // The offset into the song is 1,323,000 - 604,170 = 718,830 sample frames, which the 17 s render
  // covers.
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), song.begin() + (first - musicStartSample) * 2));
  EXPECT_EQ(decodeFrames(video, dir).size(), size_t{4} * frameBytes);
  fs::remove_all(dir);
}

// The caption stands silent for its seconds before the show, which keeps its own frames and sound.
TEST(VideoCapture, CaptionOpensTheVideoSilently) {
  const fs::path dir = scratch("caption");
  const fs::path video = dir / "caption.mkv";
  ASSERT_EQ(run(capture("--video " + video.string() + " --from 30000 --to 30500 --fps 7 --caption"),
                dir / "capture.txt").exitCode, 0);
  const std::vector<unsigned char> frames = decodeFrames(video, dir);
  // flashCaptionSeconds whole seconds of caption at 7 frames a second come before the four show
  // frames.
  const size_t captionFrames = flashCaptionSeconds * 7;
  ASSERT_EQ(frames.size(), (captionFrames + 4) * frameBytes);
  const std::vector<unsigned char> caption = flashCaptionFrame(30000, 30500);
  EXPECT_TRUE(sameFrame(frames, 0, caption));
  // The first and last caption frames both match the still caption, and the frame after them is
  // the show at 30,000 ms as --at draws it.
  EXPECT_TRUE(sameFrame(frames, captionFrames - 1, caption));
  EXPECT_TRUE(sameFrame(frames, captionFrames, atRender(30000, 7, "", dir)));
  // This span is past the flashing stretch, and the caption says so.
  const std::vector<std::string> lines = flashCaptionLines(30000, 30500);
  EXPECT_NE(lines[3].find("leaves"), std::string::npos) << lines[3];

  const std::vector<int16_t> sound = decodeSound(video, dir);
  const int64_t first = 210 * 44100 / 7, end = 214 * 44100 / 7;
  // The caption's silence is flashCaptionSeconds * 44,100 sample frames, two values each; the
  // show's sound follows it unchanged.
  const size_t silence = flashCaptionSeconds * 44100 * 2;
  ASSERT_EQ(sound.size(), silence + size_t(end - first) * 2);
  EXPECT_TRUE(std::all_of(sound.begin(), sound.begin() + silence, [](int16_t v) { return v == 0; }));
  const std::vector<int16_t> song = songSamples("--seconds 17", dir);
  EXPECT_TRUE(std::equal(sound.begin() + silence, sound.end(), song.begin() + (first - musicStartSample) * 2));
  fs::remove_all(dir);
}

// The caption names the flashing stretch in the video's own time.
TEST(VideoCapture, CaptionNamesTheStretchInVideoTime) {
  struct Case {
    int32_t fromMs, toMs;
    const char* named;
  };
  // Six seconds of caption, then the show from fromMs.
  const Case cases[] = {{0, 300000, "From 0:19 to 0:27"}, {12000, 16000, "From 0:07 to 0:10"},
                        {15500, 30000, "From 0:06 to 0:12"}};
  for (const Case& c : cases) {
    const std::vector<std::string> lines = flashCaptionLines(c.fromMs, c.toMs);
    EXPECT_EQ(lines[2].rfind(c.named, 0), 0u) << lines[2];
  }
}

TEST(VideoCapture, ScaleRepeatsEveryPixel) {
  const fs::path dir = scratch("scale");
  const fs::path video = dir / "scaled.mkv";
  ASSERT_EQ(run(capture("--video " + video.string() + " --from 21600 --to 21700 --fps 5 --scale 3"),
                dir / "capture.txt").exitCode, 0);
  const std::vector<unsigned char> frames = decodeFrames(video, dir);
  const std::vector<unsigned char> at = atRender(21600, 5, "", dir);
  // At scale 3 a frame is 1,920 by 1,440, nine times frameBytes, and the 100 ms span at 5 frames a
  // second holds exactly one frame.
  ASSERT_EQ(frames.size(), size_t{frameBytes} * 9);
  ASSERT_EQ(at.size(), size_t{frameBytes});
  size_t wrong = 0;
  for (int y = 0; y < height * 3; ++y)
    for (int x = 0; x < width * 3; ++x)
      for (int c = 0; c < 3; ++c)
        wrong += frames[(y * width * 3 + x) * 3 + c] != at[((y / 3) * width + x / 3) * 3 + c];
  EXPECT_EQ(wrong, 0u);
  fs::remove_all(dir);
}

TEST(VideoCapture, ByDefaultTheShowEndsThreeSecondsAfterTheSongsFirstPass) {
  const fs::path dir = scratch("default");
  const std::vector<int16_t> song = songSamples("", dir);
  const int64_t passFrames = static_cast<int64_t>(song.size() / 2);
  // The pass length is rounded up to whole milliseconds after the 13,700 ms start: a pass of
  // 4,410,001 sample frames ends 100,001 ms later, at 113,701 ms.
  const int32_t quitMs = 13700 + static_cast<int32_t>((passFrames * 1000 + 44099) / 44100);
  const int fps = 5;
  // For a quit at 113,701 ms the video starts at 112,600 ms, frame 563 of the 200 ms grid.
  const int32_t from = (quitMs - 1000) / 200 * 200;  // on the grid
  const fs::path video = dir / "end.mkv";
  ASSERT_EQ(run(capture("--video " + video.string() + " --from " + std::to_string(from) + " --fps 5"),
                dir / "capture.txt").exitCode, 0);

  const std::vector<unsigned char> frames = decodeFrames(video, dir);
  // The video runs up to, but not including, the frame at or after three seconds past the quit;
  // for a quit at 113,701 that is frame 584, so frames 563 to 583 are captured.
  const int64_t firstFrame = from / 200, endFrame = (int64_t{quitMs + 3000} * fps + 999) / 1000;
  ASSERT_EQ(frames.size(), size_t(endFrame - firstFrame) * frameBytes);
  // The last frame is the exit screen of a quit at the end of the pass.
  const int32_t lastMs = static_cast<int32_t>((endFrame - 1) * 200);
  EXPECT_TRUE(sameFrame(frames, endFrame - firstFrame - 1,
                        atRender(lastMs, fps, "--quit " + std::to_string(quitMs), dir)));

  // The pass plays out to its last sample; once the loop has released the player, silence.
  const std::vector<int16_t> sound = decodeSound(video, dir);
  const int64_t firstSample = from * 441 / 10;
  ASSERT_EQ(sound.size(), size_t(endFrame * 44100 / fps - firstSample) * 2);
  // The values from the video's first sample to the end of the pass must equal the same number of
  // values at the end of the song.
  const size_t passEnd = (musicStartSample + passFrames - firstSample) * 2;
  EXPECT_TRUE(std::equal(sound.begin(), sound.begin() + passEnd, song.end() - passEnd));
  // The player is released at the first frame at or after the quit, and silence is required from
  // that frame's first sample onward.
  const int64_t releaseFrame = (int64_t{quitMs} * fps + 999) / 1000;
  const size_t released = (releaseFrame * 44100 / fps - firstSample) * 2;
  for (size_t i = released; i < sound.size(); ++i) ASSERT_EQ(sound[i], 0) << "sample " << i / 2;
  fs::remove_all(dir);
}

TEST(VideoCapture, FrameCountsFollowTheSpanAndTheQuit) {
  const fs::path dir = scratch("counts");
  struct Case {
    std::string arguments;
    size_t frames;
  };
  // With a quit, the video ends three seconds after it: a quit at 6,000 gives frames 5,000 to
  // 8,500 every 500 ms, eight in all, and a quit at 5,500 gives seven, with the --to of 20,000 no
  // longer counting.
  const Case cases[] = {
      {"--from 5000 --to 5990 --fps 3", 3},    // 5000, 5333, 5666
      {"--from 5100 --to 6000 --fps 4", 3},    // from the first frame of the grid: 5250, 5500, 5750
      {"--from 5000 --quit 6000 --fps 2", 8},  // the exit screen's three seconds close the video
      {"--from 5000 --to 20000 --quit 5500 --fps 2", 7},
  };
  for (const Case& c : cases) {
    const fs::path video = dir / "count.mkv";
    ASSERT_EQ(run(capture("--video " + video.string() + " " + c.arguments), dir / "capture.txt").exitCode, 0)
        << c.arguments;
    EXPECT_EQ(decodeFrames(video, dir).size(), c.frames * frameBytes) << c.arguments;
    fs::remove(video);
  }
  fs::remove_all(dir);
}

TEST(VideoCapture, Mp4HasOneH264AndOneAacStream) {
  const fs::path dir = scratch("mp4");
  const fs::path video = dir / "show.mp4";
  ASSERT_EQ(run(capture("--video " + video.string() + " --from 20000 --to 21000 --fps 10 --scale 2"),
                dir / "capture.txt").exitCode, 0);
  const fs::path probe = dir / "probe.txt";
  // The trailing " #" comments out the redirections that run adds, so the probe output lands in
  // probe.txt.
  ASSERT_EQ(run("ffprobe -v error -show_entries stream=codec_type,codec_name,pix_fmt,width,height,r_frame_rate,"
                "sample_rate,channels,duration -of flat " + video.string() + " >" + probe.string() + " #",
                dir / "ffprobe.txt").exitCode, 0);
  std::map<std::string, std::string> field;
  std::ifstream in(probe);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    std::string value = line.substr(eq + 1);
    // The flat format quotes string values; the quotes are stripped so that names and numbers
    // compare plainly.
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    field[line.substr(0, eq)] = value;
  }
  // Stream indices start at zero, so any key for stream 2 would mean a third stream.
  EXPECT_EQ(field.count("streams.stream.2.codec_type"), 0u) << "more than two streams";
  EXPECT_EQ(field["streams.stream.0.codec_type"], "video");
  EXPECT_EQ(field["streams.stream.0.codec_name"], "h264");
  EXPECT_EQ(field["streams.stream.0.pix_fmt"], "yuv420p");
  EXPECT_EQ(field["streams.stream.0.width"], "1280");
  EXPECT_EQ(field["streams.stream.0.height"], "960");
  EXPECT_EQ(field["streams.stream.0.r_frame_rate"], "10/1");
  EXPECT_EQ(field["streams.stream.1.codec_type"], "audio");
  EXPECT_EQ(field["streams.stream.1.codec_name"], "aac");
  EXPECT_EQ(field["streams.stream.1.sample_rate"], "44100");
  EXPECT_EQ(field["streams.stream.1.channels"], "2");
  for (const char* stream : {"0", "1"}) {
    const std::string key = std::string("streams.stream.") + stream + ".duration";
    ASSERT_FALSE(field[key].empty()) << key;
    EXPECT_NEAR(std::stod(field[key]), 1.0, 0.1) << key;  // one frame at 10 frames a second
  }
  fs::remove_all(dir);
}

TEST(VideoCapture, WebpIsASilentAnimationOfTheSpan) {
  const fs::path dir = scratch("webp");
  const fs::path picture = dir / "wall.webp";
  ASSERT_EQ(run(capture("--video " + picture.string() + " --from 21000 --to 21300 --fps 10"), dir / "capture.txt")
                .exitCode, 0);
  const std::string bytes = readText(picture);
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WEBP");
  // Reads size bytes starting at at as a little-endian number, the byte order that RIFF and WebP
  // use.
  auto number = [&](size_t at, int size) {
    uint32_t n = 0;
    for (int i = size - 1; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
    return n;
  };
  // Chunks: an animation header, then one frame chunk per picture with its size and duration.
  int animations = 0, frames = 0;
  uint32_t durationMs = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string tag = bytes.substr(at, 4);
    const uint32_t size = number(at + 4, 4);
    if (tag == "ANIM") ++animations;
    if (tag == "ANMF") {
      ++frames;
      // ANMF data starts at at + 8 with 3-byte X and Y offsets, then the width minus one at + 14,
      // the height minus one at + 17 and the duration in ms at + 20.
      EXPECT_EQ(number(at + 14, 3) + 1, 640u);
      EXPECT_EQ(number(at + 17, 3) + 1, 480u);
      durationMs += number(at + 20, 3);
    }
    // RIFF pads an odd-sized chunk with one byte, so the next chunk starts 8 + size, rounded up to
    // even, bytes on.
    at += 8 + size + (size & 1);
  }
  EXPECT_EQ(animations, 1);
  EXPECT_EQ(frames, 3);
  // 300 ms at 10 frames a second gives three frames of 100 ms each.
  EXPECT_EQ(durationMs, 300u);
  fs::remove_all(dir);
}

// What a folder holds, with each file's contents.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
  // Keyed by file name, so both leftovers such as temporary files and the old capture's text are
  // visible.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) files[e.path().filename()] = readText(e.path());
  return files;
}

struct FailingRun {
  const char* name;
  std::string prefix;     // environment set-up before the command
  std::string arguments;  // after --video OUT
  int exitCode;
  const char* message;    // part of what standard error says
};

TEST(VideoCapture, FailuresLeaveNoFileAndKeepTheOldOne) {
  const fs::path dir = scratch("failures");
  const fs::path out = dir / "show.mkv";
  // Helper paths sit beside the scratch folder rather than in it, so the folder listing after each
  // run holds only what the tool left.
  const fs::path empty = dir.string() + "_nothing_here";
  fs::create_directories(empty);
  // An encoder that writes a broken file, speaks and fails.
  const fs::path broken = dir.string() + "_broken_encoder";
  // The script finds its last argument, drops a "file:" prefix, writes junk there, reports a disk
  // error and exits 1, so the tool must both relay the message and discard what was written.
  std::ofstream(broken) << "#!/bin/sh\nfor last; do :; done\necho half a video > \"${last#file:}\"\n"
                           "echo 'encoder: No space left on device' >&2\nexit 1\n";
  fs::permissions(broken, fs::perms::owner_all);
  // Exit code 1 marks failures while running and 2 marks rejected arguments, each with the quoted
  // text on standard error.
  const FailingRun runs[] = {
      {"PATH without the encoder", "env PATH=" + empty.string() + " ", "--to 1000 --fps 5", 1,
       "cannot start the encoder 'ffmpeg'"},
      {"encoder set to a missing program", "env DEMO_CAPTURE_FFMPEG=" + empty.string() + "/ffmpeg ",
       "--to 1000 --fps 5", 1, "cannot start the encoder"},
      {"encoder that fails", "env DEMO_CAPTURE_FFMPEG=" + broken.string() + " ", "--to 1000 --fps 5", 1,
       "encoder: No space left on device"},
      {"no such container", "", "--to 1000", 2, ".mp4, .mkv or .webp"},
      {"scale too large", "", "--scale 5", 2, "--scale"},
      {"no frame in the span", "", "--from 5001 --to 5999 --fps 1", 2, "no frame"},
      {"span ends before it starts", "", "--from 5000 --to 4000", 2, "after --from"},
      {"video and a frame", "", "--at 1000", 2, "--at"},
      {"video with fixed kicks", "", "--kick 100 --neon 1", 2, "--kick"},
      {"nothing left after the quit", "", "--from 9000 --quit 5000", 2, "no frame"},
  };
  for (const FailingRun& r : runs) {
    std::ofstream(out) << "an older good capture";
    // Only this case writes to an .avi name, the container the tool must refuse.
    const std::string target = std::string(r.name) == "no such container" ? (dir / "show.avi").string() : out.string();
    const RunResult result = run(r.prefix + capture("--video " + target + " " + r.arguments), dir.string() + ".err");
    EXPECT_EQ(result.exitCode, r.exitCode) << r.name;
    EXPECT_NE(result.errors.find(r.message), std::string::npos) << r.name << ": " << result.errors;
    const std::map<std::string, std::string> left = folderContents(dir);
    // Exactly one file may remain, show.mkv with its older text, so neither a partial output nor a
    // temporary file survives.
    EXPECT_EQ(left.size(), 1u) << r.name;
    EXPECT_TRUE(left.count("show.mkv") && left.at("show.mkv") == "an older good capture") << r.name;
  }
  fs::remove_all(dir);
  fs::remove_all(empty);
  fs::remove(broken);
}

TEST(VideoCapture, UnwritableFoldersFailAtOnce) {
  const fs::path dir = scratch("unwritable");
  const fs::path locked = dir / "locked";
  fs::create_directories(locked);
  std::ofstream(locked / "show.mkv") << "an older good capture";
  // Read and search only for everyone, so no file can be created inside.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The super-user writes anywhere; run as nobody, for whom the folder is read-only.
  const std::string asUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string cases[] = {asUser + capture("--video " + (locked / "show.mkv").string() + " --to 1000"),
                               capture("--video " + (dir / "missing" / "show.mkv").string() + " --to 1000")};
  for (const std::string& command : cases) {
    const RunResult result = run(command, dir / "errors.txt");
    EXPECT_EQ(result.exitCode, 1) << command;
    EXPECT_NE(result.errors.find("cannot write in the folder"), std::string::npos) << result.errors;
  }
  const std::map<std::string, std::string> left = folderContents(locked);
  EXPECT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.begin()->second == "an older good capture");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // Write permission is restored first so that remove_all can delete the folder's contents.
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove_all(dir);
}

TEST(VideoCapture, InterruptedCapturesLeaveNoFile) {
  const fs::path dir = scratch("interrupted");
  for (int signalNumber : {SIGINT, SIGTERM}) {
    const fs::path out = dir / "show.mkv";
    std::ofstream(out) << "an older good capture";
    // Spawned directly rather than through a shell, so pid is the tool itself and both the signal
    // and the exit status are its own.
    std::vector<std::string> args = {DEMO_CAPTURE_PATH, "--video", out.string(), "--from", "20000", "--to", "80000",
                                     "--fps", "10"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to /dev/null so the interrupted run stays quiet in the test log.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Interrupt once the encoder has begun to write its file.
    bool writing = false;
    // Polls every 20 ms for up to 6,000 tries, about two minutes, until some file other than the
    // old capture has content; the span of 60,000 ms at 10 frames a second gives the tool 600
    // frames to work on.
    for (int i = 0; i < 6000 && !writing; ++i) {
      for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename() != "show.mkv" && fs::file_size(e.path()) > 0) writing = true;
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(writing);
    kill(pid, signalNumber);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The tool must end by that same signal rather than exit normally after it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "status " << status;
    const std::map<std::string, std::string> left = folderContents(dir);
    // After either signal, only the old capture may remain, unchanged.
    EXPECT_EQ(left.size(), 1u) << "signal " << signalNumber;
    EXPECT_TRUE(left.begin()->second == "an older good capture");
  }
  fs::remove_all(dir);
}

}  // namespace
