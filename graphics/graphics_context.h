// Application-side graphics state: colour, alpha, blend, scissor, the matrix
// and its stack, and the drawing functions the application calls inside its
// Render hook. They reach the device through activeRenderer, which is set
// only between BeginFrame and EndFrame.
#pragma once

#include <vector>

class gxtkGraphics;

constexpr int BlendNormal = 0;
constexpr int BlendAdditive = 1;

extern gxtkGraphics* activeRenderer;
extern int screenWidth;
extern int screenHeight;

// Resets the context to its start values (called by the globals' set-up).
void InitGraphicsContext();

int ScreenWidth();
int ScreenHeight();
void BeginFrame();
void EndFrame();
void ClearScreen(float r, float g, float b);
void SetColor(float r, float g, float b);
void SetColor(float rgb);
void SetAlpha(float alpha);
void SetBlend(int mode);
void SetScissor(float x, float y, float width, float height);
void SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
void SetMatrix(const std::vector<float>& m);
void Transform(float ix, float iy, float jx, float jy, float tx, float ty);
void Transform(const std::vector<float>& m);
void Translate(float x, float y);
void Scale(float x, float y);
void Rotate(float angle);
void PushMatrix();
void PopMatrix();
void SyncMatrix();
void DrawRect(float x, float y, float width, float height);
