/*
 * Provides the byte source that the loader reads a song from. A set of five callbacks goes into
 * modulePlayer.fileCallbacks: either memory-file callbacks over an in-memory image, or disk
 * callbacks over a path kept in this file. The ModuleReader functions only forward to whichever
 * set is installed. Both sets clamp seeks into 0..size and return short counts at the end instead
 * of failing.
 */
#include "player/file_access.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "assets/embedded.h"
#include "player/module_player.h"

namespace {

// The image memory files open over; the embedded song unless a tool or test redirects it.
const unsigned char* memoryImage = nullptr;
// setMemoryFileImage caps this at INT32_MAX.
int32_t memoryImageSize = 0;

// The file the disk callbacks open; kept here because the loader's open passes no name.
std::string diskFilePath;

// The name argument is ignored; each open gets its own FILE over the stored path.
void* diskFileOpen(const char*) { return std::fopen(diskFilePath.c_str(), "rb"); }

void diskFileClose(void* handle) { std::fclose(static_cast<std::FILE*>(handle)); }

int32_t diskFileRead(void* buffer, int32_t length, void* handle) {
  if (length <= 0) return 0;
  return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(length), static_cast<std::FILE*>(handle)));
}

void diskFileSeek(void* handle, int32_t offset, SeekOrigin origin) {
  std::FILE* f = static_cast<std::FILE*>(handle);
  // The base must be read before the seek to the end below moves the position. An unknown origin
  // returns with the position unchanged.
  long base;
  if (origin == seekFromStart) base = 0;
  else if (origin == seekFromCurrent) base = std::ftell(f);
  else if (origin == seekFromEnd) {
    std::fseek(f, 0, SEEK_END);
    base = std::ftell(f);
  } else return;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  long target = base + offset;
  // The target is clamped into 0..size. For example, with size 1000, position 900 and offset 200
  // from the current position, the target is 1000.
  if (target > size) target = size;
  if (target < 0) target = 0;
  std::fseek(f, target, SEEK_SET);
}

int32_t diskFileTell(void* handle) { return static_cast<int32_t>(std::ftell(static_cast<std::FILE*>(handle))); }

}  // namespace

void* memoryFileOpen(const char*) {
  // Each open gets its own position, starting at 0 by value-initialization, over image data that
  // is shared and not copied.
  MemoryFile* file = new MemoryFile{};
  if (memoryImage) {
    file->data = memoryImage;
    file->size = memoryImageSize;
  } else {
    file->data = embeddedModule;
    file->size = static_cast<int32_t>(embeddedModuleSize);
  }
  return file;
}

void memoryFileClose(void* handle) { delete static_cast<MemoryFile*>(handle); }

int32_t memoryFileRead(void* buffer, int32_t length, void* handle) {
  MemoryFile* file = static_cast<MemoryFile*>(handle);
  // A negative length copies nothing rather than running backwards.
  if (length <= 0) return 0;
  // The count is cut to the bytes left, and the 64-bit sum keeps position plus length from
  // overflowing. For example, with size 100, position 90 and a request of 20, the read returns 10.
  // At the end it returns 0.
  if (static_cast<int64_t>(file->position) + length >= file->size) length = file->size - file->position;
  if (length > 0) std::memcpy(buffer, file->data + file->position, static_cast<size_t>(length));
  file->position += length;
  return length;
}

void memoryFileSeek(void* handle, int32_t offset, SeekOrigin origin) {
  MemoryFile* file = static_cast<MemoryFile*>(handle);
  // The position is computed in 64 bits so size plus offset cannot overflow before the clamp. An
  // unknown origin leaves the position as it is.
  int64_t position = file->position;
  if (origin == seekFromStart) position = offset;
  else if (origin == seekFromCurrent) position += offset;
  else if (origin == seekFromEnd) position = static_cast<int64_t>(file->size) + offset;
  if (position > file->size) position = file->size;
  if (position < 0) position = 0;
  file->position = static_cast<int32_t>(position);
}

int32_t memoryFileTell(void* handle) { return static_cast<MemoryFile*>(handle)->position; }

void setMemoryFileImage(const unsigned char* data, std::size_t size) {
  // Null data makes memoryFileOpen fall back to the embedded song.
  memoryImage = data;
  memoryImageSize = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

bool installModuleFileCallbackSet(const ModuleFileCallbacks& callbacks) {
  // The install is all or nothing. An incomplete set clears every callback, so openModuleReader
  // then finds no open and returns null.
  bool complete = callbacks.open && callbacks.close && callbacks.read && callbacks.seek && callbacks.tell;
  modulePlayer.fileCallbacks = complete ? callbacks : ModuleFileCallbacks{};
  return complete;
}

void installModuleFileCallbacks() {
  installModuleFileCallbackSet({memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek, memoryFileTell});
}

void installDiskFileCallbacks(const char* path) {
  diskFilePath = path ? path : "";
  installModuleFileCallbackSet({diskFileOpen, diskFileClose, diskFileRead, diskFileSeek, diskFileTell});
}

ModuleReader* openModuleReader() {
  if (!modulePlayer.fileCallbacks.open) return nullptr;
  ModuleReader* reader = new ModuleReader{};
  // The name is null; both sets here ignore it.
  reader->handle = modulePlayer.fileCallbacks.open(nullptr);
  if (!reader->handle) {
    delete reader;
    return nullptr;
  }
  return reader;
}

void closeModuleReader(ModuleReader* reader) {
  if (!reader) return;
  modulePlayer.fileCallbacks.close(reader->handle);
  delete reader;
}

int32_t readerRead(ModuleReader* reader, void* buffer, int32_t length) {
  return reader ? modulePlayer.fileCallbacks.read(buffer, length, reader->handle) : 0;
}

void readerSeek(ModuleReader* reader, int32_t offset, SeekOrigin origin) {
  if (reader) modulePlayer.fileCallbacks.seek(reader->handle, offset, origin);
}

int32_t readerTell(ModuleReader* reader) { return reader ? modulePlayer.fileCallbacks.tell(reader->handle) : 0; }
