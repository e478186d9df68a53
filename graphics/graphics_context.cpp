/*
 * Works on one shared state record, created on demand, which the functions here reach through
 * CurrentGraphicsContext. Colour, alpha, blend and scissor calls write the record and then forward
 * the same values at once if a frame is open. Translate, Scale and Rotate build on Transform,
 * which ends in SetMatrix, as does PopMatrix, so that one place keeps the transformed and dirty
 * flags right. Code that sets up a frame must fill in screenWidth and screenHeight before
 * BeginFrame, because the full-screen scissor is built from them.
 */
#include "graphics/graphics_context.h"

#include <cmath>

#include "graphics/gxtk_graphics.h"

c_GraphicsContext* graphicsContext = nullptr;
gxtkGraphics* activeRenderer = nullptr;
int screenWidth = 0;
int screenHeight = 0;

namespace {

// Compares exactly, so a matrix that rounding has left a tiny distance from the identity still
// counts as transformed.
bool IsIdentity(const c_GraphicsContext& c) {
  return c.ix == 1 && c.iy == 0 && c.jx == 0 && c.jy == 1 && c.tx == 0 && c.ty == 0;
}

}  // namespace

void InitGraphicsContext() { graphicsContext = new c_GraphicsContext(); }

c_GraphicsContext& CurrentGraphicsContext() {
  if (!graphicsContext) InitGraphicsContext();
  return *graphicsContext;
}

int ScreenWidth() { return screenWidth; }

int ScreenHeight() { return screenHeight; }

void BeginFrame() {
  c_GraphicsContext& c = CurrentGraphicsContext();
  // Set before the setters below, so that they reach the device as well as the record.
  activeRenderer = graphicsDevice;
  c.matrixStackPointer = 0;
  c.ix = 1;
  c.iy = 0;
  c.jx = 0;
  c.jy = 1;
  c.tx = 0;
  c.ty = 0;
  c.transformed = false;
  // The device may still hold the matrix of an earlier frame, so the identity has to be sent
  // before the first drawing.
  c.matrixDirty = true;
  SetColor(255, 255, 255);
  SetAlpha(1);
  SetBlend(0);
  SetScissor(0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
}

void EndFrame() { activeRenderer = nullptr; }

void ClearScreen(float r, float g, float b) {
  if (activeRenderer) activeRenderer->Clear(r, g, b);
}

void SetColor(float r, float g, float b) {
  c_GraphicsContext& c = CurrentGraphicsContext();
  c.colourR = r;
  c.colourG = g;
  c.colourB = b;
  if (activeRenderer) activeRenderer->SetColor(r, g, b);
}

void SetColor(float rgb) {
  // Whole numbers up to 24 bits are exact in a float, so no channel is lost: 0x563C6A gives 86, 60
  // and 106.
  const int c = static_cast<int>(rgb);
  SetColor(static_cast<float>((c >> 16) & 255), static_cast<float>((c >> 8) & 255),
           static_cast<float>(c & 255));
}

void SetAlpha(float alpha) {
  CurrentGraphicsContext().alpha = alpha;
  if (activeRenderer) activeRenderer->SetAlpha(alpha);
}

void SetBlend(int mode) {
  CurrentGraphicsContext().blend = mode;
  if (activeRenderer) activeRenderer->SetBlend(mode);
}

void SetScissor(float x, float y, float width, float height) {
  c_GraphicsContext& c = CurrentGraphicsContext();
  c.scissorX = x;
  c.scissorY = y;
  c.scissorWidth = width;
  c.scissorHeight = height;
  if (activeRenderer) {
    activeRenderer->SetScissor(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                               static_cast<int>(height));
  }
}

void SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) {
  c_GraphicsContext& c = CurrentGraphicsContext();
  c.ix = ix;
  c.iy = iy;
  c.jx = jx;
  c.jy = jy;
  c.tx = tx;
  c.ty = ty;
  // Worked out after the six fields are stored, because IsIdentity reads them from the record.
  c.transformed = !IsIdentity(c);
  c.matrixDirty = true;
}

void SetMatrix(const std::vector<float>& m) {
  // A list that is too short leaves the matrix unchanged; entries after the sixth are ignored.
  if (m.size() < 6) return;
  SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void Transform(float a, float b, float cc, float d, float e, float f) {
  c_GraphicsContext& c = CurrentGraphicsContext();
  // All six results are computed from the old matrix before SetMatrix overwrites it. After
  // Translate(100, 0), Scale(2, 2) gives ix = 2 and keeps tx = 100, so x = 1 lands on 102.
  const float ix = c.ix * a + c.jx * b;
  const float iy = c.iy * a + c.jy * b;
  const float jx = c.ix * cc + c.jx * d;
  const float jy = c.iy * cc + c.jy * d;
  const float tx = c.ix * e + c.jx * f + c.tx;
  const float ty = c.iy * e + c.jy * f + c.ty;
  SetMatrix(ix, iy, jx, jy, tx, ty);
}

void Transform(const std::vector<float>& m) {
  if (m.size() < 6) return;
  Transform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void Translate(float x, float y) { Transform(1, 0, 0, 1, x, y); }

void Scale(float x, float y) { Transform(x, 0, 0, y, 0, 0); }

void Rotate(float angle) {
  const float radians = angle * 0.017453292f;
  const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
  const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
  // At 90 degrees this is about (0, -1, 1, 0): the point (1, 0) goes to (0, -1), which is upward
  // because y grows downward.
  Transform(c, -s, s, c, 0, 0);
}

void PushMatrix() {
  c_GraphicsContext& c = CurrentGraphicsContext();
  // The size starts at 192, which is 32 matrices of six floats, and doubles, so it stays a
  // multiple of 6 and the pointer meets it exactly when the stack is full.
  if (c.matrixStackPointer == static_cast<int>(c.matrixStack.size())) {
    c.matrixStack.resize(c.matrixStack.empty() ? 192 : c.matrixStack.size() * 2, 0.0f);
  }
  // Taken after the resize, which may move the storage.
  float* m = c.matrixStack.data() + c.matrixStackPointer;
  m[0] = c.ix;
  m[1] = c.iy;
  m[2] = c.jx;
  m[3] = c.jy;
  m[4] = c.tx;
  m[5] = c.ty;
  c.matrixStackPointer += 6;
}

void PopMatrix() {
  c_GraphicsContext& c = CurrentGraphicsContext();
  if (c.matrixStackPointer < 6) return;
  c.matrixStackPointer -= 6;
  const float* m = c.matrixStack.data() + c.matrixStackPointer;
  SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void SyncMatrix() {
  c_GraphicsContext& c = CurrentGraphicsContext();
  // With no frame open the dirty flag stays set, so the change is still sent later.
  if (!c.matrixDirty || !activeRenderer) return;
  activeRenderer->SetMatrix(c.ix, c.iy, c.jx, c.jy, c.tx, c.ty);
  c.matrixDirty = false;
}

void DrawRect(float x, float y, float width, float height) {
  if (!activeRenderer) return;
  // Must come before the rectangle, because the device transforms vertices as they are added.
  SyncMatrix();
  activeRenderer->DrawRect(x, y, width, height);
}

bool ScreenKept() { return activeRenderer && activeRenderer->ScreenKept(); }

bool MoveScreenArea(int x, int y, int width, int height, int dy) {
  return activeRenderer && activeRenderer->MoveArea(x, y, width, height, dy);
}
