/*
 * A background thread drains a bounded queue of byte buffers into a descriptor. The producer takes
 * a spare buffer, fills it and sends it. sendToPipe blocks while maxQueued buffers wait, and the
 * thread hands each written buffer back to spare for reuse. One mutex and one condition variable
 * guard queue, spare, closing and error. finishPipeWriter sets closing and joins once the queue
 * has drained.
 */
#include "tools/capture/pipe_writer.h"

#include <cerrno>

#include <unistd.h>

#include "tools/capture/signal_cleanup.h"

int writeToPipe(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // A write may take only part of the buffer; the loop advances past what was taken.
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

bool readFromPipe(int fd, void* data, size_t size) {
  auto* p = static_cast<unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 means the writing end has closed before size bytes came.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

void writerThread(PipeWriter* w) {
  // Cleanup signals are the main thread's to handle.
  blockCleanupSignals();
  std::unique_lock<std::mutex> lock(w->mutex);
  for (;;) {
    w->changed.wait(lock, [w] { return !w->queue.empty() || w->closing; });
    // Closing ends the loop only once the queue is empty, so queued data is still written.
    if (w->queue.empty()) break;
    std::vector<unsigned char> data = std::move(w->queue.front());
    w->queue.pop_front();
    // The lock is released during the write, so the producer can queue while the pipe is full.
    lock.unlock();
    // After a failure the rest is dropped, so the producer never waits on a dead reader.
    const int error = w->error == 0 ? writeToPipe(w->fd, data.data(), data.size()) : 0;
    lock.lock();
    if (w->error == 0) w->error = error;
    data.clear();
    // Cleared but with its capacity kept, so takePipeBuffer hands out an already allocated buffer.
    w->spare.push_back(std::move(data));
    w->changed.notify_all();
  }
  close(w->fd);
  w->fd = -1;
}

}  // namespace

void startPipeWriter(PipeWriter& writer, int fd, size_t maxQueued) {
  writer.fd = fd;
  writer.maxQueued = maxQueued;
  writer.thread = std::thread(writerThread, &writer);
}

std::vector<unsigned char> takePipeBuffer(PipeWriter& writer) {
  std::lock_guard<std::mutex> lock(writer.mutex);
  if (writer.spare.empty()) return {};
  std::vector<unsigned char> buffer = std::move(writer.spare.back());
  writer.spare.pop_back();
  return buffer;
}

bool sendToPipe(PipeWriter& writer, std::vector<unsigned char>&& data) {
  std::unique_lock<std::mutex> lock(writer.mutex);
  // An error also ends the wait, so the producer stops instead of blocking on a queue no one
  // drains.
  writer.changed.wait(lock, [&] { return writer.queue.size() < writer.maxQueued || writer.error != 0; });
  if (writer.error != 0) return false;
  writer.queue.push_back(std::move(data));
  writer.changed.notify_all();
  return true;
}

int finishPipeWriter(PipeWriter& writer) {
  {
    std::lock_guard<std::mutex> lock(writer.mutex);
    writer.closing = true;
    writer.changed.notify_all();
  }
  // A writer that was never started has no thread, and finishing it returns error 0.
  if (writer.thread.joinable()) writer.thread.join();
  return writer.error;
}
