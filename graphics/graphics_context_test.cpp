/*
 * Checks the matrix arithmetic, the matrix stack and packed colours on the state record alone,
 * then the hand-over to a real device inside a frame. The first group starts each test from a new
 * context and needs no window. The second uses the GL fixture, where frame begin and end must be
 * paired around the drawing. A device subclass counts matrix transfers to show that changes are
 * gathered until something is drawn.
 */
#include "graphics/graphics_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/graphics_test_support.h"

namespace {

// A device that counts the matrices it is sent.
class MatrixCountingDevice : public gxtkGraphics {
 public:
  void SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) override {
    // Counts and then passes the matrix on, so that vertices are still transformed as in the real
    // device.
    ++matricesSent;
    gxtkGraphics::SetMatrix(ix, iy, jx, jy, tx, ty);
  }
  int matricesSent = 0;
};

// The current matrix in the order SetMatrix takes it, so a test can compare all six values at
// once.
std::vector<float> Matrix() {
  const c_GraphicsContext& c = CurrentGraphicsContext();
  return {c.ix, c.iy, c.jx, c.jy, c.tx, c.ty};
}

class ContextTest : public ::testing::Test {
 protected:
  // A new context gives the identity matrix and an empty stack, so no test depends on what an
  // earlier one left.
  void SetUp() override { InitGraphicsContext(); }
};

TEST_F(ContextTest, TransformAppliesTheNewMatrixFirst) {
  // The point (1, 0) is doubled to 2 and then moved to 102; the opposite order would give 202.
  Translate(100, 0);
  Scale(2, 2);
  const c_GraphicsContext& c = CurrentGraphicsContext();
  // (1, 0) -> (ix + tx, iy + ty)
  EXPECT_EQ(c.ix * 1 + c.tx, 102.0f);
  EXPECT_EQ(c.iy * 1 + c.ty, 0.0f);
  EXPECT_EQ(Matrix(), (std::vector<float>{2, 0, 0, 2, 100, 0}));
  EXPECT_TRUE(c.transformed);

  // Here tx is 2 * 5 + 100 = 110 and ty is 2 * 6 = 12, which shows that the old scale also applies
  // to the new translation.
  Transform({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Matrix(), (std::vector<float>{2, 4, 6, 8, 110, 12}));
  SetMatrix({1, 0, 0, 1, 0, 0});
  EXPECT_FALSE(c.transformed);
}

TEST_F(ContextTest, RotateByNinetyDegrees) {
  Rotate(90);
  const c_GraphicsContext& c = CurrentGraphicsContext();
  EXPECT_NEAR(c.ix, 0.0f, 1e-7);
  EXPECT_NE(c.ix, 0.0f);  // the cosine of the float angle is not exactly 0
  EXPECT_EQ(c.iy, -1.0f);
  EXPECT_EQ(c.jx, 1.0f);
  EXPECT_NEAR(c.jy, 0.0f, 1e-7);
}

TEST_F(ContextTest, PushAndPopRestoreInReverseOrder) {
  const c_GraphicsContext& c = CurrentGraphicsContext();
  EXPECT_EQ(c.matrixStack.size(), 192u);
  // The 192 floats hold 32 matrices, so the 33rd push makes the stack grow while it holds saved
  // values.
  for (int i = 0; i < 33; ++i) {
    PushMatrix();
    Translate(1, static_cast<float>(i));
  }
  EXPECT_EQ(c.matrixStack.size(), 384u);
  EXPECT_EQ(c.matrixStackPointer, 33 * 6);
  for (int i = 32; i >= 0; --i) {
    PopMatrix();
    // Pop i restores the matrix saved after i translations: tx is i and ty is the sum of 0 to i -
    // 1, for example 0 + 1 + 2 = 3 for i = 3.
    float ty = 0;
    for (int k = 0; k < i; ++k) ty += static_cast<float>(k);
    EXPECT_EQ(Matrix(), (std::vector<float>{1, 0, 0, 1, static_cast<float>(i), ty})) << i;
  }
  EXPECT_EQ(c.matrixStackPointer, 0);
  EXPECT_FALSE(c.transformed);

  // Nothing saved: the matrix stays.
  Translate(3, 4);
  PopMatrix();
  EXPECT_EQ(Matrix(), (std::vector<float>{1, 0, 0, 1, 3, 4}));
}

TEST_F(ContextTest, PopAfterRotateKeepsTheTranslation) {
  Translate(10, 20);
  PushMatrix();
  Rotate(90);
  PopMatrix();
  EXPECT_EQ(Matrix(), (std::vector<float>{1, 0, 0, 1, 10, 20}));
  EXPECT_TRUE(CurrentGraphicsContext().transformed);
  // The restored matrix differs from what the device may last have received, so a pop must mark it
  // for sending.
  EXPECT_TRUE(CurrentGraphicsContext().matrixDirty);
}

TEST_F(ContextTest, SetColorFromOnePackedValue) {
  struct Case {
    float rgb;
    float r, g, b;
  };
  // The last value needs 25 bits but is even, so a float still holds it exactly and the test sees
  // only the masking.
  const Case cases[] = {
      {static_cast<float>(0xFF00FF), 255, 0, 255},
      {1.9f, 0, 0, 1},
      {static_cast<float>(0x563C6A), 86, 60, 106},
      {static_cast<float>(0x1FF00FE), 255, 0, 254},  // bits above 24 are ignored
  };
  for (const Case& c : cases) {
    SetColor(c.rgb);
    const c_GraphicsContext& context = CurrentGraphicsContext();
    EXPECT_EQ(context.colourR, c.r) << c.rgb;
    EXPECT_EQ(context.colourG, c.g) << c.rgb;
    EXPECT_EQ(context.colourB, c.b) << c.rgb;
  }
}

using FrameStateTest = GraphicsTest;

TEST_F(FrameStateTest, BeginFrameResetsTheState) {
  // No frame is open yet, so these calls change the record alone; BeginFrame must then reset it
  // and bring the device into line.
  SetColor(1, 2, 3);
  SetAlpha(0.25f);
  Translate(5, 5);
  PushMatrix();
  BeginTestFrame();
  const c_GraphicsContext& c = CurrentGraphicsContext();
  EXPECT_EQ(activeRenderer, graphicsDevice);
  EXPECT_EQ(Matrix(), (std::vector<float>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(c.matrixStackPointer, 0);
  EXPECT_EQ(c.colourR, 255.0f);
  EXPECT_EQ(c.alpha, 1.0f);
  EXPECT_EQ(c.blend, BlendNormal);
  EXPECT_EQ(c.scissorWidth, 640.0f);
  EXPECT_EQ(c.scissorHeight, 475.0f);
  EXPECT_EQ(device->PackedColour(), 0xFFFFFFFFu);
  // A scissor box equal to the whole screen turns the GL test off instead of setting a full-size
  // box.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EndTestFrame();
  EXPECT_EQ(activeRenderer, nullptr);
}

TEST_F(FrameStateTest, MatrixReachesTheDeviceOncePerChange) {
  MatrixCountingDevice counting;
  gxtkGraphics* saved = graphicsDevice;
  graphicsDevice = &counting;
  counting.DeviceFrameBegin();
  screenWidth = counting.Width();
  screenHeight = counting.Height();
  // Called directly because BeginTestFrame would send the matrix at once and spoil the count.
  BeginFrame();
  DrawRect(0, 0, 1, 1);
  EXPECT_EQ(counting.matricesSent, 1);  // the identity, marked at BeginFrame
  DrawRect(0, 0, 1, 1);
  EXPECT_EQ(counting.matricesSent, 1);
  Translate(10, 0);
  Rotate(30);
  Scale(2, 2);
  EXPECT_EQ(counting.matricesSent, 1);
  DrawRect(0, 0, 1, 1);
  EXPECT_EQ(counting.matricesSent, 2);
  EXPECT_TRUE(counting.IsTransformed());
  // Vertices added earlier keep their positions.
  EXPECT_EQ(counting.PendingVertex(4).x, 0.0f);
  // Each rectangle has four vertices, so index 8 is the first corner of the third. Its local
  // position (0, 0) is unaffected by the rotation and scale, leaving the translation of 10.
  EXPECT_EQ(counting.PendingVertex(8).x, 10.0f);
  EndFrame();
  counting.DeviceFrameEnd();
  // The fixture's device must be back in place before the local one is destroyed.
  graphicsDevice = saved;
}

}  // namespace
