/*
 * Redirects a stdio stream's file descriptor into a tmpfile and back. startCapture keeps a
 * duplicate of the descriptor; finishCapture restores it and reads the file from its start.
 */
#include "tests/support/output_capture.h"

#include <unistd.h>

OutputCapture startCapture(FILE* stream) {
  std::fflush(stream);
  OutputCapture capture{stream, dup(fileno(stream)), std::tmpfile()};
  dup2(fileno(capture.file), fileno(stream));
  return capture;
}

std::string finishCapture(OutputCapture capture) {
  std::fflush(capture.stream);
  dup2(capture.savedDescriptor, fileno(capture.stream));
  close(capture.savedDescriptor);
  std::string text;
  std::rewind(capture.file);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, capture.file)) > 0) text.append(buffer, n);
  std::fclose(capture.file);
  return text;
}
