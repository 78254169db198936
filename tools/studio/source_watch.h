#pragma once
// Saved files of a source tree, seen through inotify: the folders of source_kinds.h.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/studio/source_kinds.h"

struct SourceWatch {
  int fd;                                // the inotify instance, -1 when nothing is watched
  std::vector<int> watches;              // one per folder, in the order of watchedFolders
  std::vector<std::string> folders;
  std::vector<SourceChange> pending;     // changes seen but not yet quiet for long enough
  int64_t lastEventMs;                   // when the latest change came in
};

// Starts watching the folders of the tree at root. False, with the reason in *error, when the
// tree or one of its folders cannot be watched; what could be watched is watched.
bool startSourceWatch(SourceWatch& watch, const std::string& root, std::string* error);
// Reads what inotify has (never waits) and hands out the changes once no new one has come for
// quietMs: an editor's save is often several writes and a rename. Each file once.
std::vector<SourceChange> takeSourceChanges(SourceWatch& watch, int64_t nowMs, int64_t quietMs);
void stopSourceWatch(SourceWatch& watch);
