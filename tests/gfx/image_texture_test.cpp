/*
 * Tests loadImageTexture by encoding PNGs in memory with stb_image_write, loading them, and
 * reading the textures back through the GL test harness texel by texel. Other tests check the
 * filter and wrap state, tiling on screen, failure messages, the textures in demoResources, and
 * the ink rectangles. textureParameter reads whatever texture is bound, so it relies on
 * loadImageTexture leaving the new texture bound; the first test checks that.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include "assets/embedded.h"
#include "gfx/demo_resources.h"
#include "gfx/image_texture.h"
#include "tests/support/gl_test_support.h"

namespace {
// stbi_write_png_to_func may call this several times with consecutive chunks; each chunk is
// appended, so png ends up holding the whole file.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// A PNG of width x height with `channels` channels, top row first.
std::vector<unsigned char> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  std::vector<unsigned char> png;
  // The stride is width * channels with no padding. For 55x3 RGB a row is 165 bytes, which is not
  // a multiple of 4, so the loader has to handle unpadded rows.
  stbi_write_png_to_func(appendBytes, &png, width, height, channels, pixels.data(), width * channels);
  return png;
}

// Distinct bytes for every pixel and channel.
std::vector<uint8_t> patternPixels(int width, int height, int channels) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
  // The product wraps modulo 256. Because 37 is odd, any run of 256 consecutive bytes holds no
  // repeats: 11, 48, 85, and so on.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  return pixels;
}

GLint textureParameter(GLenum name) {
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}
}  // namespace

// Texture rows come back from a framebuffer in texture order, so row 0 is t = 0.
TEST_F(GlTest, ImageTexturesHoldTheTopRowAtT0WithoutRowPadding) {
  struct Case {
    int width;
    int height;
    int channels;  // 4: RGBA; 3: RGB, which must come out opaque
  };
  // The cases mix square, wide and tall sizes with RGBA and RGB sources; 132x133 is the disk
  // hand's size.
  const Case cases[] = {{11, 11, 4}, {17, 5, 4}, {55, 3, 3}, {5, 7, 3}, {132, 133, 4}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> pixels = patternPixels(c.width, c.height, c.channels);
    const std::vector<unsigned char> png = encodePng(c.width, c.height, c.channels, pixels);
    GLuint texture = loadImageTexture(png.data(), png.size());
    ASSERT_NE(texture, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);

    const TestImage image = readTexture(texture, c.width, c.height);
    int wrong = 0;
    for (int row = 0; row < c.height; ++row) {
      for (int x = 0; x < c.width; ++x) {
        // atGl indexes rows in GL order, so PNG row 0 (the top row) must land at texture row 0.
        const TestPixel p = image.atGl(x, row);
        // The index into the top-first source buffer: row 2, column 3 of an 11-wide RGBA image
        // gives (2 * 11 + 3) * 4 = 100.
        const uint8_t* want = &pixels[(static_cast<size_t>(row) * c.width + x) * c.channels];
        const int alpha = c.channels == 4 ? want[3] : 255;
        if (p.r != want[0] || p.g != want[1] || p.b != want[2] || p.a != alpha) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " with " << c.channels << " channels";
  }
}

TEST_F(GlTest, ImageTexturesRepeatBeyondOneAndStaySharp) {
  const int width = 5;
  const int height = 3;
  const std::vector<uint8_t> pixels = patternPixels(width, height, 4);
  const std::vector<unsigned char> png = encodePng(width, height, 4, pixels);
  GLuint texture = loadImageTexture(png.data(), png.size());
  ASSERT_NE(texture, 0u);

  // Three copies across and two down, four screen pixels per texel.
  const int scale = 4;
  // For a 5x3 texture at scale 4 the target is 60x24.
  TestTarget target = createTestTarget(3 * width * scale, 2 * height * scale);
  bindTestTarget(target);
  glDisable(GL_BLEND);
  // Culling is turned off so the quad's winding cannot hide it; it is switched back on after the
  // draw, together with texturing.
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4f(1, 1, 1, 1);
  const float w = static_cast<float>(target.width);
  const float h = static_cast<float>(target.height);
  // t = 0 at the top edge here, so the picture shows upright in screen coordinates.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  // Texture coordinates run up to 3 across and 2 down, so GL_REPEAT draws three copies in one
  // direction and two in the other.
  glTexCoord2f(3, 0);
  glVertex2f(w, 0);
  glTexCoord2f(3, 2);
  glVertex2f(w, h);
  glTexCoord2f(0, 2);
  glVertex2f(0, h);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);

  const TestImage image = readTestTarget(target);
  int wrong = 0;
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      // With nearest filtering each 4x4 screen block shows exactly one texel. For example, pixel
      // (27, 13) maps to texel column (27 / 4) % 5 = 1 and row (13 / 4) % 3 = 0.
      const uint8_t* want = &pixels[(static_cast<size_t>((y / scale) % height) * width + (x / scale) % width) * 4];
      const TestPixel p = image.at(x, y);
      if (p.r != want[0] || p.g != want[1] || p.b != want[2] || p.a != want[3]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(GlTest, BytesThatDoNotDecodeGiveNoTexture) {
  const std::vector<uint8_t> pixels = patternPixels(8, 8, 4);
  const std::vector<unsigned char> png = encodePng(8, 8, 4, pixels);
  const std::vector<unsigned char> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3};
  // Three kinds of failure must each give 0: bytes that do not form a PNG, a real PNG cut in half,
  // and an empty buffer.
  EXPECT_EQ(loadImageTexture(garbage.data(), garbage.size()), 0u);
  EXPECT_EQ(loadImageTexture(png.data(), png.size() / 2), 0u);
  EXPECT_EQ(loadImageTexture(png.data(), 0), 0u);
  // Only the message from the last call, the empty buffer, is checked.
  EXPECT_NE(std::string(imageTextureFailure()).find("cannot be decoded: "), std::string::npos);
}

// A picture that decodes but is wider than the driver's textures says so, not that it did not decode.
TEST_F(GlTest, APictureTheDriverCannotHoldSaysTheTextureCannotBeCreated) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  ASSERT_GT(maxSize, 0);
  // The picture is one pixel wider than GL_MAX_TEXTURE_SIZE and a single row high. It decodes
  // without trouble, but the driver cannot hold it.
  const std::vector<uint8_t> pixels = patternPixels(maxSize + 1, 1, 4);
  const std::vector<unsigned char> png = encodePng(maxSize + 1, 1, 4, pixels);
  EXPECT_EQ(loadImageTexture(png.data(), png.size()), 0u);
  const std::string failure = imageTextureFailure();
  EXPECT_NE(failure.find("no texture can be created"), std::string::npos) << failure;
  EXPECT_EQ(failure.find("cannot be decoded"), std::string::npos) << failure;
  // GL error flags stay set until they are read, so a failed upload must not leave one behind for
  // later GL calls to see.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The embedded pictures decode to the sizes start-up promises, with opaque and transparent texels
// where their encodings say.
TEST_F(GlTest, EmbeddedImagesDecodeToTheirSizesAndAlphas) {
  struct Case {
    const char* name;
    GLuint texture;
    int width;
    int height;
    bool opaque;  // every texel alpha 255; otherwise some texels have alpha 0
  };
  // These textures were loaded at start-up; the test only binds them and reads them back, and
  // never deletes them.
  const DemoResources& r = demoResources;
  const Case cases[] = {
      {"logo", r.logoTexture, 538, 265, false},           {"big font", r.bigFontTexture, 468, 72, false},
      {"glint", r.glintTexture, 17, 124, false},          {"name tile", r.nameTileTexture, 55, 11, true},
      {"logo glow", r.logoGlowTexture, 538, 265, true},   {"small font", r.smallFontTexture, 256, 48, false},
      {"pointer", r.pointerTexture, 11, 11, false},       {"shell window", r.shellWindowTexture, 640, 360, false},
      {"disk hand", r.diskHandTexture, 132, 133, true},
  };
  for (const Case& c : cases) {
    glBindTexture(GL_TEXTURE_2D, c.texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
    const TestImage image = readTexture(c.texture, c.width, c.height);
    int opaque = 0;
    int transparent = 0;
    // Starting at index 3 with a stride of 4 reads only the alpha byte of each RGBA texel.
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
      opaque += image.rgba[i] == 255;
      transparent += image.rgba[i] == 0;
    }
    if (c.opaque) {
      EXPECT_EQ(opaque, c.width * c.height) << c.name;
    } else {
      EXPECT_GT(transparent, 0) << c.name;
    }
  }
}

// The ink rectangles are what lets the logo and its glow be drawn over less than their quads: a
// texel left outside would go missing from the picture.
TEST_F(GlTest, ImageInkBoundsEveryTexelWithAlphaOrColour) {
  struct Texel {
    int column, row;
    uint8_t rgba[4];
  };
  struct Case {
    const char* name;
    std::vector<Texel> inked;  // every other texel is transparent black
    TexelRect alpha;
    TexelRect colour;
  };
  // The alpha rectangle covers texels with nonzero alpha, and the colour rectangle covers texels
  // with nonzero RGB. Ends are exclusive, so the single texel at (8, 5) gives {8, 5, 9, 6}. In the
  // spread case, alpha texels at (2, 1) and (6, 4) give {2, 1, 7, 5}. An image with nothing inked
  // gives all zeros.
  const Case cases[] = {
      {"nothing inked", {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"one corner texel", {{8, 5, {1, 0, 0, 1}}}, {8, 5, 9, 6}, {8, 5, 9, 6}},
      {"first row and column", {{0, 3, {0, 0, 0, 9}}, {4, 0, {0, 0, 9, 0}}}, {0, 3, 1, 4}, {4, 0, 5, 1}},
      {"spread, each kind apart",
       {{2, 1, {0, 0, 0, 255}}, {6, 4, {0, 0, 0, 1}}, {1, 2, {0, 1, 0, 0}}, {7, 3, {255, 0, 0, 0}}},
       {2, 1, 7, 5},
       {1, 2, 8, 4}},
  };
  const int width = 9, height = 6;
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (const Texel& t : c.inked) {
      for (int k = 0; k < 4; ++k) pixels[(static_cast<size_t>(t.row) * width + t.column) * 4 + k] = t.rgba[k];
    }
    const std::vector<unsigned char> png = encodePng(width, height, 4, pixels);
    ImageInk ink{};
    // Passing &ink asks the loader to fill in the image size and both rectangles as well as
    // creating the texture.
    GLuint texture = loadImageTexture(png.data(), png.size(), &ink);
    ASSERT_NE(texture, 0u) << c.name;
    EXPECT_EQ(ink.width, width) << c.name;
    EXPECT_EQ(ink.height, height) << c.name;
    const TexelRect* got[2] = {&ink.alpha, &ink.colour};
    const TexelRect* want[2] = {&c.alpha, &c.colour};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(got[k]->firstColumn, want[k]->firstColumn) << c.name << (k ? " colour" : " alpha");
      EXPECT_EQ(got[k]->firstRow, want[k]->firstRow) << c.name << (k ? " colour" : " alpha");
      EXPECT_EQ(got[k]->endColumn, want[k]->endColumn) << c.name << (k ? " colour" : " alpha");
      EXPECT_EQ(got[k]->endRow, want[k]->endRow) << c.name << (k ? " colour" : " alpha");
    }
    // Each case makes its own texture, so it is deleted at the end of the case.
    glDeleteTextures(1, &texture);
  }
}
