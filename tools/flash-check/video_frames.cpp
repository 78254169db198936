/*
 * Starts the external decoder as a child process with its standard output on a pipe. It reads raw
 * RGB frames of the capture size from that pipe one after another and feeds each to the flash
 * analysis at a time on the fps grid. A pipe or spawn failure fills *error at once. After reading,
 * the result depends on the child's exit status.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "tools/capture/capture_session.h"
#include "tools/capture/pipe_writer.h"
#include "tools/capture/video_encoder.h"
#include "tools/flash-check/frame_sources.h"

extern char** environ;

bool analyseVideo(const std::string& path, int fps, int step, FlashAnalysis& analysis, std::string* error) {
  const std::string program = encoderProgram();
  // The file is one argument of the decoder, never a shell word; "file:" keeps a name that looks
  // like an option or a protocol a plain file.
  const std::string filter = "fps=" + std::to_string(fps) + ",scale=" + std::to_string(captureWidth) + ":" +
                             std::to_string(captureHeight) + ":flags=area";
  // Raw rgb24 output makes each frame exactly captureWidth * captureHeight * 3 bytes. "-an" drops
  // the audio.
  std::vector<std::string> args = {program, "-nostdin", "-v", "error", "-i", "file:" + path, "-an", "-vf", filter,
                                   "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must outlive the spawn.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The write end becomes the child's stdout. The child closes its copy of the read end.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, so the reader sees end of stream once the child's copy
  // closes.
  close(fds[1]);
  // posix_spawnp returns the error number rather than setting errno, hence strerror(spawned).
  if (spawned != 0) {
    close(fds[0]);
    *error = "cannot start the decoder '" + program + "': " + std::strerror(spawned) +
             " (scripts/setup installs ffmpeg; DEMO_CAPTURE_FFMPEG names another program)";
    return false;
  }

  startFlashAnalysis(analysis, captureWidth, captureHeight, step);
  std::vector<unsigned char> rgb(captureBytes);
  for (int64_t k = 0; readFromPipe(fds[0], rgb.data(), rgb.size()); ++k) {
    // Frame k is shown from k * 1000 / fps ms: at 30 fps, frame 3 starts at 100 ms.
    addFlashFrame(analysis, rgb.data(), k * 1000.0 / fps);
  }
  // Closing the read end first means a decoder still writing gets a broken pipe instead of
  // blocking while it is waited for.
  close(fds[0]);
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *error = "the decoder '" + program + "' could not read " + path;
  return false;
}
