// Application-side graphics state: colour, alpha, blend, scissor, the matrix
// and its stack, and the drawing functions the application calls inside its
// Render hook. They reach the device through activeRenderer, which is set
// only between BeginFrame and EndFrame; outside a frame the forwarding
// functions only update the record. The matrix is kept here, multiplied on
// the CPU and sent to the device (SyncMatrix) only before drawing and only
// after a change. BeginFrame resets everything but the fonts.
#pragma once

#include <vector>

#include "runtime/object.h"

class gxtkGraphics;
class c_Font;

constexpr int BlendNormal = 0;
constexpr int BlendAdditive = 1;

class c_GraphicsContext : public Object {
 public:
  c_GraphicsContext() : matrixStack(192, 0.0f) {}

  c_Font* defaultFont = nullptr;
  c_Font* font = nullptr;
  int matrixStackPointer = 0;  // floats in use, a multiple of 6
  float ix = 1, iy = 0, jx = 0, jy = 1, tx = 0, ty = 0;
  bool transformed = false;
  bool matrixDirty = false;
  float colourR = 0, colourG = 0, colourB = 0;
  float alpha = 0;
  int blend = 0;
  float scissorX = 0, scissorY = 0, scissorWidth = 0, scissorHeight = 0;
  std::vector<float> matrixStack;  // six floats per saved matrix: ix, iy, jx, jy, tx, ty
};

extern c_GraphicsContext* graphicsContext;
extern gxtkGraphics* activeRenderer;
extern int screenWidth;
extern int screenHeight;

// Resets the context to its start values (called by the globals' set-up).
void InitGraphicsContext();
// graphicsContext, made with its start values on first use when
// InitGraphicsContext has not run yet.
c_GraphicsContext& CurrentGraphicsContext();

int ScreenWidth();
int ScreenHeight();
void BeginFrame();
void EndFrame();
void ClearScreen(float r, float g, float b);
void SetColor(float r, float g, float b);
// rgb holds an integer 0xRRGGBB (truncated toward zero).
void SetColor(float rgb);
void SetAlpha(float alpha);
void SetBlend(int mode);
void SetScissor(float x, float y, float width, float height);
void SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
void SetMatrix(const std::vector<float>& m);
// The new transform applies to drawn coordinates first, then the old matrix.
void Transform(float ix, float iy, float jx, float jy, float tx, float ty);
void Transform(const std::vector<float>& m);
void Translate(float x, float y);
void Scale(float x, float y);
// Degrees; positive turns drawings counter-clockwise on screen.
void Rotate(float angle);
void PushMatrix();
// Without a saved matrix the matrix stays as it is.
void PopMatrix();
void SyncMatrix();
void DrawRect(float x, float y, float width, float height);
// While the device keeps the screen from frame to frame (gxtk_graphics.h):
// true when it still holds what the last frame presented, so a frame may
// draw only the parts that changed, each under SetScissor.
bool ScreenKept();
// With the screen kept: the box (screen pixels; the matrix does not apply)
// takes the pixels shown dy pixels below it, in one copy. False when it
// cannot; the box must then be drawn.
bool MoveScreenArea(int x, int y, int width, int height, int dy);
