#pragma once
// Captures what the process writes to standard output or standard error (the debug channel on
// Linux). The file descriptor itself is redirected, so C stdio, C++ streams and direct writes
// are all caught.
#include <cstdio>
#include <string>

struct OutputCapture {
  FILE* stream;
  int savedDescriptor;
  FILE* file;
};

// Flushes `stream` and sends everything written to it from now on into a temporary file.
OutputCapture startCapture(FILE* stream);

// Restores the stream and returns what was written while it was captured.
std::string finishCapture(OutputCapture capture);
