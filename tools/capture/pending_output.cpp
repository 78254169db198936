/*
 * A hidden file beside the target is renamed onto it on success. begin creates it and registers it
 * for signal cleanup; commit renames it, abandon unlinks it, and both unregister it. An empty
 * partial means there is nothing left to remove.
 */
#include "tools/capture/pending_output.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "tools/capture/signal_cleanup.h"

bool beginPendingOutput(PendingOutput& output, const std::string& target, std::string* error) {
  output.target = target;
  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // For out/demo.mp4 in process 42 this is out/.demo.mp4.42.partial; the process id keeps
  // simultaneous runs apart.
  const std::string partial = target.substr(0, nameStart) + "." + target.substr(nameStart) + "." +
                              std::to_string(getpid()) + ".partial";
  // Named for removal first: a signal right after the file appears must not leave it behind.
  setSignalCleanupFile(partial.c_str());
  // O_EXCL refuses a file already there; the descriptor is closed at once and the file is written
  // later through its path.
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot write in the folder of " + target + ": " + std::strerror(errno);
    setSignalCleanupFile(nullptr);
    return false;
  }
  close(fd);
  output.partial = partial;
  return true;
}

bool commitPendingOutput(PendingOutput& output, std::string* error) {
  if (rename(output.partial.c_str(), output.target.c_str()) != 0) {
    *error = "cannot rename the finished file to " + output.target + ": " + std::strerror(errno);
    // A failed rename removes the partial file as well, so the caller has nothing more to abandon.
    abandonPendingOutput(output);
    return false;
  }
  setSignalCleanupFile(nullptr);
  output.partial.clear();
  return true;
}

void abandonPendingOutput(PendingOutput& output) {
  if (output.partial.empty()) return;
  unlink(output.partial.c_str());
  setSignalCleanupFile(nullptr);
  output.partial.clear();
}
