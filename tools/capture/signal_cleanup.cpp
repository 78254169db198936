/*
 * Keeps one file path and one process id in static storage. A handler for SIGINT, SIGTERM and
 * SIGHUP reads them to kill the child and remove the file, then re-raises the signal. The setters
 * block these signals in the calling thread while writing, so the handler never reads a
 * half-written path.
 */
#include "tools/capture/signal_cleanup.h"

#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace {

// Read by the handler, so plain storage it can use without locks or allocation.
struct SignalCleanup {
  char file[4096];
  volatile sig_atomic_t hasFile;
  volatile sig_atomic_t process;
};
// Zero-initialised: no file and no process registered.
SignalCleanup signalCleanup = {};

constexpr int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

void cleanUpAndEnd(int signalNumber) {
  if (signalCleanup.process > 0) kill(signalCleanup.process, SIGKILL);
  if (signalCleanup.hasFile) unlink(signalCleanup.file);
  // With the default action restored, the raise ends the process as the signal would have.
  std::signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void setBlocked(bool blocked) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : cleanupSignals) sigaddset(&set, s);
  pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void installSignalCleanup() {
  struct sigaction action = {};
  action.sa_handler = cleanUpAndEnd;
  sigemptyset(&action.sa_mask);
  // The other cleanup signals are held during the handler, so a second one cannot run it again
  // partway through.
  for (int s : cleanupSignals) sigaddset(&action.sa_mask, s);
  for (int s : cleanupSignals) sigaction(s, &action, nullptr);
}

void setSignalCleanupFile(const char* path) {
  setBlocked(true);
  signalCleanup.hasFile = 0;
  // A path that does not fit the buffer leaves no file registered.
  if (path && std::strlen(path) < sizeof signalCleanup.file) {
    std::strcpy(signalCleanup.file, path);
    signalCleanup.hasFile = 1;
  }
  setBlocked(false);
}

void setSignalCleanupProcess(pid_t pid) {
  setBlocked(true);
  signalCleanup.process = pid;
  setBlocked(false);
}

void blockCleanupSignals() { setBlocked(true); }
