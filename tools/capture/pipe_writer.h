#pragma once
// Feeds a pipe from a thread of its own, so that the producer only waits when the reader at the
// other end falls a whole queue behind. Buffers travel by move and come back for reuse.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct PipeWriter {
  int fd = -1;
  size_t maxQueued = 1;  // buffers waiting before sendToPipe blocks
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<unsigned char>> queue;
  std::vector<std::vector<unsigned char>> spare;
  bool closing = false;
  int error = 0;  // errno of the first failed write; nothing more is written after it
};

// Writes all size bytes to fd, going on after interrupted writes; the errno of a failed write, or 0.
int writeToPipe(int fd, const void* data, size_t size);
// Reads exactly size bytes from fd, going on after interrupted reads; false when the pipe ends or
// fails first.
bool readFromPipe(int fd, void* data, size_t size);

// Starts the writer thread on fd, which the writer then owns and closes.
void startPipeWriter(PipeWriter& writer, int fd, size_t maxQueued);
// A buffer to fill for sendToPipe: one the writer has finished with, or a new empty one.
std::vector<unsigned char> takePipeBuffer(PipeWriter& writer);
// Queues data for writing, waiting while the queue is full; false once a write has failed.
bool sendToPipe(PipeWriter& writer, std::vector<unsigned char>&& data);
// Writes what is queued (unless a write failed), closes the pipe and ends the thread. Returns the
// errno of the first failed write, or 0.
int finishPipeWriter(PipeWriter& writer);
