#pragma once
// The encoder: the FFmpeg command-line program in a process of its own, reading raw RGB frames
// from one pipe and 44,100 Hz 16-bit stereo PCM from another, each fed by a writer thread, so that
// it encodes while the next frames render. Its messages are kept and shown only when it fails.
#include <string>
#include <sys/types.h>

#include "tools/capture/pipe_writer.h"

enum class VideoContainer {
  mp4,   // H.264 in yuv420p with AAC: what players and video sites take
  mkv,   // lossless: FFV1 in RGB with FLAC, decoding to exactly the rendered pixels and samples
  webp,  // a silent animated picture, small enough to show in a web page
};

// The container named by path's extension (.mp4, .mkv or .webp, any case); false for anything else.
bool videoContainerFromPath(const char* path, VideoContainer* container);
// False for containers that carry pictures only.
bool videoContainerHasSound(VideoContainer container);

struct VideoFormat {
  VideoContainer container;
  int width, height;  // of the frames sent
  int fps;
  int scale;          // 1 to 4: enlarged by the encoder with nearest-neighbour
};

struct VideoEncoder {
  pid_t pid = 0;
  PipeWriter video;
  PipeWriter audio;  // fed only when the container has sound
  int messages = -1;  // unnamed file holding the encoder's standard error
  std::string program;
};

// The program run as the encoder: DEMO_CAPTURE_FFMPEG when set, otherwise ffmpeg from PATH.
std::string encoderProgram();

// Starts the encoder writing outPath in the format's container (whatever outPath's extension);
// false with a message in *error when it cannot be started.
bool startVideoEncoder(VideoEncoder& encoder, const VideoFormat& format, const std::string& outPath,
                       std::string* error);
// Sends the rest, closes both pipes and waits for the encoder. True when it wrote its file
// completely; otherwise *error holds what went wrong and the encoder's own message.
bool finishVideoEncoder(VideoEncoder& encoder, std::string* error);
// Ends the encoder at once without waiting for its file to be complete.
void abandonVideoEncoder(VideoEncoder& encoder);
