// The title and the greeting pages drawn offscreen and compared with a CPU composition of the
// same glyphs: placement, advances, the letter counter across lines, colour and fades.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "assets/texts.h"
#include "frame_probe.h"
#include "gfx/demo_resources.h"
#include "gfx/gl_api.h"
#include "scenes/demo_state.h"
#include "scenes/text.h"
#include "tests/support/gl_test_support.h"

namespace {

const Picture& bigFontPicture() {
  static const Picture picture = decodePng(bigFontPng, bigFontPngSize);
  return picture;
}

// A 640x480 picture in floating point, composed glyph by glyph as the blend unit would.
struct Canvas {
  std::vector<float> rgb = std::vector<float>(640 * 480 * 3, 0.0f);

  // Big-font glyph of c at (x, y), modulated by (r, g, b, alpha) and blended over what is there.
  void glyph(char c, int x, int y, float r, float g, float b, float alpha) {
    const int index = static_cast<unsigned char>(c) - 32;
    for (int gy = 0; gy < 18; ++gy) {
      for (int gx = 0; gx < 18; ++gx) {
        const int px = x + gx, py = y + gy;
        if (px < 0 || py < 0 || px >= 640 || py >= 480) continue;
        const Rgba t = bigFontPicture().at(index % 26 * 18 + gx, index / 26 * 18 + gy);
        const float a = t.a / 255.0f * alpha;
        float* d = &rgb[(static_cast<std::size_t>(py) * 640 + px) * 3];
        d[0] = t.r / 255.0f * r * a + d[0] * (1.0f - a);
        d[1] = t.g / 255.0f * g * a + d[1] * (1.0f - a);
        d[2] = t.b / 255.0f * b * a + d[2] * (1.0f - a);
      }
    }
  }
};

// Compares the frame with the canvas; reports the first few pixels that differ by more than 3.
void expectCanvas(const Picture& frame, const Canvas& canvas) {
  int misses = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const float* c = &canvas.rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
      const Rgba want{static_cast<int>(std::lround(c[0] * 255.0f)), static_cast<int>(std::lround(c[1] * 255.0f)),
                      static_cast<int>(std::lround(c[2] * 255.0f)), 255};
      const Rgba got = frame.at(x, y);
      if (!near(got, want, 3) && ++misses <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
                      << "), expected (" << want.r << ", " << want.g << ", " << want.b << ")";
      }
    }
  }
  EXPECT_EQ(misses, 0);
}

// Non-black pixels of a frame.
int litPixels(const Picture& frame) {
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgba p = frame.at(x, y);
      lit += (p.r | p.g | p.b) != 0;
    }
  }
  return lit;
}

class TextFrames : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(bigFontPicture().width, 468);
  }
};

TEST_F(TextFrames, TitleIsCentredFromTwoHundredEight) {
  const Picture frame = sceneFrame([] {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawTitle();
  }, Rgba{0, 0, 0, 255});
  Canvas canvas;
  int x = 208;
  for (int i = 0; i < 17; ++i) {
    canvas.glyph(titleText[i], x, 240, 1.0f, 1.0f, 1.0f, 1.0f);
    x += glyphAdvance[static_cast<unsigned char>(titleText[i]) - 32];
  }
  expectCanvas(frame, canvas);
  EXPECT_GT(litPixels(frame), 17 * 20);
}

// The greeting page as the letter rules compose it: one counter over the page, 24 px left edge,
// lines 16 px apart from y 278, empty lines skipped.
Canvas greetingCanvas(int page, int pageMs) {
  Canvas canvas;
  int n = 0;
  for (int l = 0; l < 6; ++l) {
    int x = 24;
    for (const char* c = greetingPages[page][l]; *c != '\0'; ++c) {
      const GreetingLetter letter = greetingLetter(n++, x, 278 + 16 * l, pageMs);
      canvas.glyph(*c, letter.x, letter.y, 211.0f / 255.0f, 239.0f / 255.0f, 244.0f / 255.0f, letter.alpha);
      x += glyphAdvance[static_cast<unsigned char>(*c) - 32];
    }
  }
  return canvas;
}

TEST_F(TextFrames, GreetingPagesMatchTheirLetterRules) {
  struct Case {
    int page, pageMs;
  };
  // 2,069 ms on page 0: the second line's first letter is one mark away, the first line's last
  // letters still circling; 10,000 ms: every letter at rest; 19,750 ms: half faded out.
  const Case cases[] = {{0, 0}, {0, 2069}, {0, 10000}, {1, 6000}, {2, 10000}, {3, 12000}, {3, 19750}};
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " at " + std::to_string(c.pageMs));
    const Picture frame = sceneFrame([&] { drawGreetingPage(c.page, c.pageMs); }, Rgba{0, 0, 0, 255});
    expectCanvas(frame, greetingCanvas(c.page, c.pageMs));
    if (c.pageMs == 0) {
      EXPECT_EQ(litPixels(frame), 0);  // every letter starts at alpha 0
    }
  }
}

TEST_F(TextFrames, GreetingPagesFollowTheClock) {
  struct Case {
    int elapsedMs, page, pageMs;
  };
  const Case cases[] = {{36199, -1, 0}, {48000, 0, 11800}, {66200, 1, 10000}, {127700, 0, 11500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    elapsedMs = c.elapsedMs;
    const Picture frame = sceneFrame(drawGreetingPages, Rgba{0, 0, 0, 255});
    if (c.page < 0) {
      EXPECT_EQ(litPixels(frame), 0);
    } else {
      expectCanvas(frame, greetingCanvas(c.page, c.pageMs));
      EXPECT_GT(litPixels(frame), 500);
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
  }
}

// Runs of glyphs set their state once, yet every operation must leave what its last drawGlyph
// would: texturing off, blending on, the atlas bound. One that draws no glyph changes nothing.
TEST_F(TextFrames, TextOperationsLeaveTheStateOfTheirLastGlyph) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    GLuint atlas;  // 0: no glyph is drawn
  };
  const GLuint small = demoResources.smallFontTexture, big = demoResources.bigFontTexture;
  const Case cases[] = {
      {"one glyph", [] { drawGlyph(33, 0, 0, 256, 48, 8, 16, 1.0f, demoResources.smallFontTexture); }, small},
      {"typed line", [] { typedText(0, 0, "AB", 1000); }, small},
      {"typed line before its start", [] { typedText(0, 0, "AB", 2001); }, 0},
      {"empty typed line", [] { typedText(0, 0, "", 1000); }, 0},
      {"title", drawTitle, big},
      {"greeting page", [] { drawGreetingPage(2, 10000); }, big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    elapsedMs = 2000;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, demoResources.logoTexture);
    c.draw();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), c.atlas == 0);
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.atlas != 0);
    EXPECT_EQ(static_cast<GLuint>(bound), c.atlas == 0 ? demoResources.logoTexture : c.atlas);
  }
  glDisable(GL_TEXTURE_2D);
}

}  // namespace
