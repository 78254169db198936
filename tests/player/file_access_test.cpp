/*
 * Tests the player's file access layer: a memory file over a registered image (the embedded song
 * when none is set), the callback slots in modulePlayer that ModuleReader calls through, and a
 * disk file backend. SizedImage registers a patterned buffer for its lifetime and clears it on
 * destruction. The tests that swap the global callbacks put the memory ones back with
 * installModuleFileCallbacks before they finish.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <vector>

#include "assets/embedded.h"
#include "player/file_access.h"
#include "player/module_player.h"

namespace {

// A memory file over an image the size of the original song, so the offsets read as documented.
struct SizedImage {
  std::vector<unsigned char> bytes;
  explicit SizedImage(size_t size) : bytes(size) {
    // Multiplying by 7 and truncating to a byte makes neighbouring bytes differ, so a read from
    // the wrong offset shows up. For example, byte 588000 holds 4116000 mod 256 = 32.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    // The vector keeps the registered pointer valid, so the image must outlive every handle opened
    // over it.
    setMemoryFileImage(bytes.data(), bytes.size());
  }
  // Clearing the image makes later opens fall back to the embedded song, which the next test
  // relies on.
  ~SizedImage() { setMemoryFileImage(nullptr, 0); }
};

// This test expects the embedded song, so it only holds while no SizedImage is alive.
TEST(MemoryFile, OpensOverTheEmbeddedSongByDefault) {
  void* handle = memoryFileOpen(nullptr);
  auto* file = static_cast<MemoryFile*>(handle);
  EXPECT_EQ(file->size, static_cast<int32_t>(embeddedModuleSize));
  EXPECT_EQ(file->position, 0);
  EXPECT_EQ(file->data, embeddedModule);
  memoryFileClose(handle);
}

TEST(MemoryFile, ReadsStopAtTheEndAndLeaveTheRestOfTheBuffer) {
  SizedImage image(588222);
  // The name is not used for the lookup: "ignored" and nullptr both open the registered image.
  void* handle = memoryFileOpen("ignored");
  memoryFileSeek(handle, 588000, seekFromStart);
  std::vector<unsigned char> buffer(1000, 0xEE);
  // Only 588222 - 588000 = 222 bytes remain, so the read returns 222 rather than 1000 and leaves
  // the rest of the buffer at 0xEE.
  EXPECT_EQ(memoryFileRead(buffer.data(), 1000, handle), 222);
  EXPECT_EQ(memoryFileTell(handle), 588222);
  EXPECT_EQ(buffer[0], image.bytes[588000]);
  EXPECT_EQ(buffer[221], image.bytes[588221]);
  EXPECT_EQ(buffer[222], 0xEE);
  buffer.assign(1000, 0xEE);
  // At the end, a read returns 0 and writes nothing.
  EXPECT_EQ(memoryFileRead(buffer.data(), 1000, handle), 0);
  EXPECT_EQ(buffer[0], 0xEE);

  memoryFileSeek(handle, 588100, seekFromStart);
  EXPECT_EQ(memoryFileRead(buffer.data(), 122, handle), 122);  // exactly the remaining length
  EXPECT_EQ(memoryFileTell(handle), 588222);
  memoryFileSeek(handle, 10, seekFromStart);
  // A negative count reads nothing and leaves the position where it was.
  EXPECT_EQ(memoryFileRead(buffer.data(), -5, handle), 0);
  EXPECT_EQ(memoryFileTell(handle), 10);
  memoryFileClose(handle);
}

TEST(MemoryFile, SeeksClampToTheFile) {
  SizedImage image(588222);
  struct Case {
    int32_t start, offset;
    SeekOrigin origin;
    int32_t expected;
  };
  // Absolute positions clamp to [0, 588222]. A seek from the end by -10 gives 588212, any seek
  // past the end stops at the size, and an unknown origin (3) leaves the position at 100.
  const Case cases[] = {
      {0, 600000, seekFromStart, 588222},
      {0, 1234, seekFromStart, 1234},
      {0, -10, seekFromEnd, 588212},
      {0, 10, seekFromEnd, 588222},
      {100, 23, seekFromCurrent, 123},
      {100, -200, seekFromCurrent, 0},  // below the start clamps to 0
      {100, -50, seekFromStart, 0},
      {100, 5, static_cast<SeekOrigin>(3), 100},
  };
  for (const Case& c : cases) {
    void* handle = memoryFileOpen(nullptr);
    memoryFileSeek(handle, c.start, seekFromStart);
    memoryFileSeek(handle, c.offset, c.origin);
    EXPECT_EQ(memoryFileTell(handle), c.expected) << c.start << " " << c.offset << " " << int(c.origin);
    memoryFileClose(handle);
  }
}

// Every counting callback bumps this, so a nonzero count proves that a null reader reached a
// callback.
int callCount = 0;
void* countingOpen(const char*) { ++callCount; return nullptr; }
void countingClose(void*) { ++callCount; }
int32_t countingRead(void*, int32_t, void*) { ++callCount; return 7; }
void countingSeek(void*, int32_t, SeekOrigin) { ++callCount; }
int32_t countingTell(void*) { ++callCount; return 9; }

TEST(ModuleReader, NullReaderCallsNothing) {
  installModuleFileCallbackSet({countingOpen, countingClose, countingRead, countingSeek, countingTell});
  callCount = 0;
  char buffer[4];
  EXPECT_EQ(readerRead(nullptr, buffer, 4), 0);
  EXPECT_EQ(readerTell(nullptr), 0);
  readerSeek(nullptr, 3, seekFromStart);
  closeModuleReader(nullptr);
  EXPECT_EQ(callCount, 0);
  // A failed open gives no reader.
  EXPECT_EQ(openModuleReader(), nullptr);
  // Open is called once. It returns null, so no reader is made and close is never called.
  EXPECT_EQ(callCount, 1);
  installModuleFileCallbacks();
}

TEST(ModuleReader, InstallsAllOrNothing) {
  // When one slot is null, the install is refused and every slot is left empty rather than keeping
  // the previous set, so opening then fails.
  EXPECT_FALSE(installModuleFileCallbackSet({countingOpen, countingClose, nullptr, countingSeek, countingTell}));
  const ModuleFileCallbacks& slots = modulePlayer.fileCallbacks;
  EXPECT_TRUE(!slots.open && !slots.close && !slots.read && !slots.seek && !slots.tell);
  EXPECT_EQ(openModuleReader(), nullptr);
  installModuleFileCallbacks();
  EXPECT_EQ(slots.open, &memoryFileOpen);
  EXPECT_EQ(slots.read, &memoryFileRead);
  EXPECT_EQ(slots.tell, &memoryFileTell);
}

TEST(ModuleReader, ReadsThroughTheCallbacks) {
  SizedImage image(100);
  installModuleFileCallbacks();
  ModuleReader* reader = openModuleReader();
  ASSERT_NE(reader, nullptr);
  readerSeek(reader, 40, seekFromStart);
  unsigned char buffer[8] = {};
  EXPECT_EQ(readerRead(reader, buffer, 8), 8);
  EXPECT_EQ(buffer[0], image.bytes[40]);
  // Seeking to 40 and reading 8 bytes leaves the position at 48.
  EXPECT_EQ(readerTell(reader), 48);
  closeModuleReader(reader);
}

TEST(DiskFile, ReadsAndSeeksLikeTheMemoryFile) {
  std::vector<unsigned char> bytes(300);
  // Values 0..299 are truncated to bytes, so offset 290 holds 290 % 256 = 34.
  std::iota(bytes.begin(), bytes.end(), 0);
  std::string path = ::testing::TempDir() + "disk_file_test.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  installDiskFileCallbacks(path.c_str());
  ModuleReader* reader = openModuleReader();
  ASSERT_NE(reader, nullptr);
  // The disk backend clamps like the memory file: -10 from the end gives 290, a read of 20 gets
  // the last 10, and seeks past either end stop at 300 and 0.
  readerSeek(reader, -10, seekFromEnd);
  EXPECT_EQ(readerTell(reader), 290);
  unsigned char buffer[20] = {};
  EXPECT_EQ(readerRead(reader, buffer, 20), 10);
  EXPECT_EQ(buffer[0], 290 % 256);
  readerSeek(reader, 1000, seekFromStart);
  EXPECT_EQ(readerTell(reader), 300);
  readerSeek(reader, -500, seekFromCurrent);
  EXPECT_EQ(readerTell(reader), 0);
  closeModuleReader(reader);

  // A path that does not exist makes open fail, so no reader is returned.
  installDiskFileCallbacks((path + ".missing").c_str());
  EXPECT_EQ(openModuleReader(), nullptr);
  installModuleFileCallbacks();
  std::remove(path.c_str());
}

}  // namespace
