/*
 * Watches the source folders with one non-blocking inotify instance and collects named saves into
 * a pending list with duplicates removed. takeSourceChanges hands the pending list out only once
 * events have stopped for quietMs; startSourceWatch must run first, and stopSourceWatch closes the
 * instance.
 */
#include "tools/studio/source_watch.h"

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

bool startSourceWatch(SourceWatch& watch, const std::string& root, std::string* error) {
  watch = SourceWatch{-1, {}, {}, {}, 0};
  watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch.fd < 0) {
    *error = std::string("inotify: ") + std::strerror(errno);
    return false;
  }
  bool all = true;
  for (const char* folder : {shaderFolder, scoreFolder, imageFolder, textsFolder}) {
    const std::string path = root + "/" + folder;
    // Editors save by writing in place or by renaming a new file over the old one.
    const int wd = inotify_add_watch(watch.fd, path.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
    // Only the first failing folder's reason is kept in *error; the remaining folders are still
    // tried.
    if (wd < 0) {
      if (all) *error = path + ": " + std::strerror(errno);
      all = false;
      continue;
    }
    watch.watches.push_back(wd);
    watch.folders.push_back(folder);
  }
  return all;
}

std::vector<SourceChange> takeSourceChanges(SourceWatch& watch, int64_t nowMs, int64_t quietMs) {
  if (watch.fd < 0) return {};
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t length = read(watch.fd, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Events without a name carry no file to classify.
      if (event->len == 0) continue;
      for (size_t i = 0; i < watch.watches.size(); ++i) {
        if (watch.watches[i] != event->wd) continue;
        const SourceChange change = classifySourceChange(watch.folders[i], event->name);
        if (change.kind == SourceKind::none) continue;
        bool known = false;
        for (const SourceChange& p : watch.pending) known = known || (p.kind == change.kind && p.name == change.name);
        if (!known) watch.pending.push_back(change);
        // The quiet period restarts on every relevant event, even one already pending.
        watch.lastEventMs = nowMs;
      }
    }
  }
  // With quietMs 25 and the last event at 100, a call at 110 hands out nothing and a call at 125
  // hands out the whole list. The swap leaves pending empty.
  if (watch.pending.empty() || nowMs - watch.lastEventMs < quietMs) return {};
  std::vector<SourceChange> changes;
  changes.swap(watch.pending);
  return changes;
}

void stopSourceWatch(SourceWatch& watch) {
  if (watch.fd >= 0) close(watch.fd);
  watch = SourceWatch{-1, {}, {}, {}, 0};
}
