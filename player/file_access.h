#pragma once
// File access for the loader: five callbacks installed process-wide, a memory file over the embedded
// song, and the reader the loader goes through.
#include <cstddef>
#include <cstdint>

enum SeekOrigin : uint8_t { seekFromStart = 0, seekFromCurrent = 1, seekFromEnd = 2 };

// read takes the handle last, seek and tell take it first.
struct ModuleFileCallbacks {
  void* (*open)(const char* name);
  void (*close)(void* handle);
  int32_t (*read)(void* buffer, int32_t length, void* handle);
  void (*seek)(void* handle, int32_t offset, SeekOrigin origin);
  int32_t (*tell)(void* handle);
};

struct MemoryFile {
  int32_t size;
  int32_t position;  // 0..size
  const unsigned char* data;  // not owned
};

// Opens a memory file over the current memory image (the embedded song unless redirected).
void* memoryFileOpen(const char* name);
// Frees the memory file, never the image.
void memoryFileClose(void* handle);
// Copies up to length bytes from the position on; returns the count copied (0 at the end).
int32_t memoryFileRead(void* buffer, int32_t length, void* handle);
// Moves the position; it stops at the end and, going backwards, at 0.
void memoryFileSeek(void* handle, int32_t offset, SeekOrigin origin);
// Returns the position.
int32_t memoryFileTell(void* handle);

// Points later memory-file opens at another image (null restores the embedded song).
void setMemoryFileImage(const unsigned char* data, std::size_t size);

// Installs the memory-file callbacks over the embedded song.
void installModuleFileCallbacks();
// Installs five callbacks, or clears all five when any is missing; returns whether they were installed.
bool installModuleFileCallbackSet(const ModuleFileCallbacks& callbacks);
// Installs callbacks that read the named file from disk (the open argument is ignored); the name is copied.
void installDiskFileCallbacks(const char* path);

struct ModuleReader {
  void* handle;
};

// Opens the installed file; null when there are no callbacks or the open fails.
ModuleReader* openModuleReader();
// Closes the file and frees the reader; null is allowed.
void closeModuleReader(ModuleReader* reader);
// Reads through the installed callback; 0 for a null reader.
int32_t readerRead(ModuleReader* reader, void* buffer, int32_t length);
// Seeks through the installed callback; nothing for a null reader.
void readerSeek(ModuleReader* reader, int32_t offset, SeekOrigin origin);
// Position through the installed callback; 0 for a null reader.
int32_t readerTell(ModuleReader* reader);
