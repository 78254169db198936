#pragma once
// Offscreen frames of the boot and exit screens read back for probing, and decoded pictures to
// compare them with. Needs a current context with the demo's graphics resources.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
  int r, g, b, a;
};

// RGBA pixels with the top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  Rgba at(int x, int y) const;
};

// Decodes an embedded PNG; an empty picture when it does not decode.
Picture decodePng(const unsigned char* bytes, std::size_t size);

// The boot screen pass at t, drawn into bootScreenTexture with the state the main scene leaves.
Picture bootScreenFrame(int32_t t);
// Runs `draw` over a 640x480 target cleared to `underneath`, with the main scene's state.
Picture sceneFrame(const std::function<void()>& draw, Rgba underneath);
// The exit screen at t, drawn over a target cleared to `underneath`, with the main scene's state.
Picture exitScreenFrame(int32_t t, Rgba underneath);

// Whether two colours agree within `tolerance` on every channel of red, green and blue.
bool near(Rgba a, Rgba b, int tolerance = 1);
