#pragma once
// What an interrupt (SIGINT), termination (SIGTERM) or hang-up (SIGHUP) leaves behind: the
// registered child process is killed and the registered file removed, then the program ends as
// the signal would have ended it.
#include <sys/types.h>

// Installs the handlers; before any worker thread starts.
void installSignalCleanup();
// The file to remove (copied; null for none).
void setSignalCleanupFile(const char* path);
// The child process to kill (0 for none). Clear it before the child is reaped, so a signal can
// never reach another process that was given the same id.
void setSignalCleanupProcess(pid_t pid);
// Keeps the calling thread from running the handlers (for worker threads).
void blockCleanupSignals();
