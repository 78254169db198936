// The two projections read back from GL and compared with matrices worked out here from their
// definitions: the pixel space with the origin at the top left, and the 60 degree perspective.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gfx/view_setup.h"
#include "tests/support/gl_test_support.h"

namespace {

using Matrix = std::array<float, 16>;  // column-major, as GL returns it

Matrix readMatrix(GLenum which) {
  Matrix m{};
  glGetFloatv(which, m.data());
  return m;
}

void expectMatrix(const Matrix& got, const Matrix& expected) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(got[i], expected[i]) << "element " << i << " (column " << i / 4 << ", row " << i % 4 << ")";
  }
}

// x in [0, w] to [-1, 1], y in [0, h] to [1, -1] (y down), z in [-1, 1] to [1, -1].
Matrix pixelSpace(int w, int h) {
  return {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
}

// A vertical field of view of 60 degrees, the aspect 640/480 rounded to a float, near 1, far 100.
Matrix perspective() {
  const double focal = 1.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0);
  const double aspect = static_cast<double>(640.0f / 480.0f);
  const double n = 1.0, f = 100.0;
  return {static_cast<float>(focal / aspect), 0, 0, 0, 0, static_cast<float>(focal), 0, 0, 0, 0,
          static_cast<float>((f + n) / (n - f)), -1, 0, 0, static_cast<float>(2.0 * f * n / (n - f)), 0};
}

// Leaves state that each setup must replace or keep: a stray projection, a model-view with a
// translation in it, a small viewport and the texture matrix current.
void disturbState() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(0.25f, -0.5f, 0.75f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(3.0f, 4.0f, 5.0f);
  glViewport(7, 9, 123, 45);
  glMatrixMode(GL_TEXTURE);
}

const Matrix disturbedModelView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};

void expectModelViewKeptAndCurrent() {
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  expectMatrix(readMatrix(GL_MODELVIEW_MATRIX), disturbedModelView);
}

std::array<GLint, 4> viewport() {
  std::array<GLint, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return v;
}

using ViewSetupTest = GlTest;

TEST_F(ViewSetupTest, PixelSpaceOfTheGivenSizeWithTheOriginTopLeft) {
  struct Case {
    int width, height;
  };
  // The window and every pass's size, and a resized window.
  for (const Case& c : {Case{640, 480}, Case{250, 190}, Case{1024, 600}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    disturbState();
    setup2DView(c.width, c.height);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, c.width, c.height}));
    expectMatrix(readMatrix(GL_PROJECTION_MATRIX), pixelSpace(c.width, c.height));
    expectModelViewKeptAndCurrent();
  }
  glLoadIdentity();
  setup2DView(640, 480);
}

TEST_F(ViewSetupTest, PerspectiveOfSixtyDegreesKeepsTheViewport) {
  disturbState();
  setupPerspectiveView();
  EXPECT_EQ(viewport(), (std::array<GLint, 4>{7, 9, 123, 45}));
  expectMatrix(readMatrix(GL_PROJECTION_MATRIX), perspective());
  expectModelViewKeptAndCurrent();
  glLoadIdentity();
  setup2DView(640, 480);
}

}  // namespace
