#include "tools/capture/video_encoder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <strings.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/capture/signal_cleanup.h"

extern char** environ;

namespace {

// Descriptors the encoder reads its input from.
constexpr int videoInputFd = 3;
constexpr int audioInputFd = 4;
// Frames waiting for the encoder before the renderer waits in turn: enough to ride out its
// bursts, few enough to keep memory small (each frame is 900 KB).
constexpr size_t queuedFrames = 8;
constexpr size_t queuedAudioChunks = 256;

std::vector<std::string> encoderArguments(const VideoFormat& f, const std::string& outPath,
                                          const std::string& program) {
  const std::string fps = std::to_string(f.fps);
  const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
  // Both inputs are described in full, so the encoder need not look ahead into them: a look far
  // into the sound would wait for frames not yet rendered while the renderer waits for the
  // encoder to take its pictures.
  const std::vector<std::string> noLookAhead = {"-probesize", "32", "-analyzeduration", "0"};
  std::vector<std::string> a = {program, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-y"};
  a.insert(a.end(), noLookAhead.begin(), noLookAhead.end());
  a.insert(a.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size, "-framerate", fps,
                     "-i", "pipe:" + std::to_string(videoInputFd)});
  if (videoContainerHasSound(f.container)) {
    a.insert(a.end(), noLookAhead.begin(), noLookAhead.end());
    a.insert(a.end(), {"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "pipe:" + std::to_string(audioInputFd),
                       "-map", "0:v", "-map", "1:a"});
  }
  // Nearest-neighbour keeps every pixel a sharp square; video sites rescale small videos blurrily.
  std::string scale = "scale=iw*" + std::to_string(f.scale) + ":ih*" + std::to_string(f.scale) + ":flags=neighbor";
  if (f.container == VideoContainer::mp4) {
    // Players take anything larger than standard definition as BT.709, so convert and tag it so.
    scale += ":out_color_matrix=bt709:out_range=tv,format=yuv420p";
    // At this quality veryfast makes files about the size medium does for less than half the
    // work, which leaves the processor to the renderer.
    a.insert(a.end(), {"-vf", scale, "-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                       "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
                       "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
  } else if (f.container == VideoContainer::mkv) {
    // Intra-only, so every frame decodes on its own; slices let the encoder use every core.
    a.insert(a.end(), {"-vf", scale, "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4",
                       "-pix_fmt", "bgr0", "-c:a", "flac", "-f", "matroska"});
  } else {
    a.insert(a.end(), {"-vf", scale, "-c:v", "libwebp_anim", "-lossless", "0", "-quality", "70",
                       "-compression_level", "6", "-loop", "0", "-f", "webp"});
  }
  // The file: prefix keeps a colon in the path from being read as a protocol name.
  a.push_back("file:" + outPath);
  return a;
}

// A pipe whose ends are not inherited, its read end moved above the descriptors the child uses.
bool makeInputPipe(int* readEnd, int* writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  *readEnd = fcntl(fds[0], F_DUPFD_CLOEXEC, 10);
  close(fds[0]);
  *writeEnd = fds[1];
  if (*readEnd < 0) {
    close(fds[1]);
    return false;
  }
  return true;
}

std::string readMessages(int fd) {
  std::string text;
  if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void closeMessages(VideoEncoder& e) {
  if (e.messages >= 0) close(e.messages);
  e.messages = -1;
}

int waitForEncoder(VideoEncoder& e) {
  // Wait for the end without reaping, so the id still names the encoder while a signal may kill it.
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(e.pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  setSignalCleanupProcess(0);
  int status = 0;
  while (waitpid(e.pid, &status, 0) < 0 && errno == EINTR) {
  }
  e.pid = 0;
  return status;
}

}  // namespace

bool videoContainerFromPath(const char* path, VideoContainer* container) {
  const char* dot = std::strrchr(path, '.');
  if (!dot || std::strchr(dot, '/')) return false;
  if (strcasecmp(dot, ".mp4") == 0) {
    *container = VideoContainer::mp4;
  } else if (strcasecmp(dot, ".mkv") == 0) {
    *container = VideoContainer::mkv;
  } else if (strcasecmp(dot, ".webp") == 0) {
    *container = VideoContainer::webp;
  } else {
    return false;
  }
  return true;
}

bool videoContainerHasSound(VideoContainer container) { return container != VideoContainer::webp; }

std::string encoderProgram() {
  const char* chosen = std::getenv("DEMO_CAPTURE_FFMPEG");
  return chosen && *chosen ? chosen : "ffmpeg";
}

bool startVideoEncoder(VideoEncoder& e, const VideoFormat& format, const std::string& outPath, std::string* error) {
  e.program = encoderProgram();
  // A write to an encoder that has gone must fail with EPIPE, not end this process.
  std::signal(SIGPIPE, SIG_IGN);

  char messagesName[] = "/tmp/demo-capture-encoder-XXXXXX";
  e.messages = mkostemp(messagesName, O_CLOEXEC);
  if (e.messages >= 0) unlink(messagesName);
  int videoRead = -1, videoWrite = -1, audioRead = -1, audioWrite = -1;
  if (e.messages < 0 || !makeInputPipe(&videoRead, &videoWrite) || !makeInputPipe(&audioRead, &audioWrite)) {
    *error = std::string("cannot make the encoder's pipes: ") + std::strerror(errno);
    for (int fd : {videoRead, videoWrite, audioRead, audioWrite})
      if (fd >= 0) close(fd);
    closeMessages(e);
    return false;
  }

  std::vector<std::string> args = encoderArguments(format, outPath, e.program);
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, e.messages, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, videoRead, videoInputFd);
  if (videoContainerHasSound(format.container)) {
    posix_spawn_file_actions_adddup2(&actions, audioRead, audioInputFd);
  }
  const int spawned = posix_spawnp(&e.pid, e.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(videoRead);
  close(audioRead);
  if (spawned != 0) {
    e.pid = 0;
    *error = "cannot start the encoder '" + e.program + "': " + std::strerror(spawned) +
             " (scripts/setup installs ffmpeg; DEMO_CAPTURE_FFMPEG names another program)";
    close(videoWrite);
    close(audioWrite);
    closeMessages(e);
    return false;
  }
  setSignalCleanupProcess(e.pid);
  startPipeWriter(e.video, videoWrite, queuedFrames);
  if (videoContainerHasSound(format.container)) {
    startPipeWriter(e.audio, audioWrite, queuedAudioChunks);
  } else {
    close(audioWrite);
  }
  return true;
}

bool finishVideoEncoder(VideoEncoder& e, std::string* error) {
  const int videoError = finishPipeWriter(e.video);
  const int audioError = finishPipeWriter(e.audio);
  const int status = waitForEncoder(e);
  const std::string messages = readMessages(e.messages);
  closeMessages(e);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && videoError == 0 && audioError == 0) return true;

  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    *error = "the encoder '" + e.program + "' failed with exit status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    *error = "the encoder '" + e.program + "' was ended by signal " + std::to_string(WTERMSIG(status));
  } else {
    *error = "the encoder '" + e.program + "' stopped reading its input: " +
             std::strerror(videoError != 0 ? videoError : audioError);
  }
  *error += messages.empty() ? " and said nothing" : ":\n" + messages;
  return false;
}

void abandonVideoEncoder(VideoEncoder& e) {
  if (e.pid > 0) kill(e.pid, SIGKILL);
  finishPipeWriter(e.video);
  finishPipeWriter(e.audio);
  if (e.pid > 0) waitForEncoder(e);
  closeMessages(e);
}
