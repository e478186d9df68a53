// Where the render device keeps the screen from one frame to the next, so
// that a changed frame needs drawing only where it differs from the last one
// and the rest is still there.
//
// - The window's back buffer, when the context can copy parts of it to the
//   window (GLX_MESA_copy_sub_buffer): frames are never swapped, so the back
//   buffer keeps every pixel; presenting copies the box that changed.
// - Otherwise a framebuffer object of the window's framebuffer size (OpenGL
//   3.0 or ARB_framebuffer_object): presenting copies it whole into the back
//   buffer, and the caller swaps as usual.
// - Neither: nothing is kept; Bind fails and every frame is drawn whole into
//   the back buffer.
//
// Owned and used by gxtkGraphics on the main thread, for the context that is
// current. Between frames the window's framebuffer is bound.
#pragma once

// Framebuffer pixels, top-left origin, x1 and y1 excluded.
struct gxtkRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

class gxtkRetainedScreen {
 public:
  enum Kind { kNone, kBackBuffer, kFramebufferObject };

  // Makes the kept screen of the current context the target of drawing and
  // reading, at width x height (the framebuffer's size). kept tells whether
  // it still holds the pixels drawn into it last. False when the context
  // keeps none.
  bool Bind(int width, int height, bool& kept);
  // Puts what was drawn on the window: the box, or everything when box is
  // null. Turns the scissor test off (the caller sets it again) and binds
  // the window's framebuffer. True when the window shows the frame already;
  // false when the back buffer holds it and still has to be swapped.
  bool Present(const gxtkRect* box);
  // Copies the kept pixels dy rows below the rectangle `to` into it; the two
  // may overlap. Leaves the
  // scissor test off (blending and texturing too, where it has no blit).
  // False when it cannot.
  bool Move(const gxtkRect& to, int dy);
  // Drawing is over for this frame without anything to show.
  void Unbind();
  bool bound() const { return bound_; }
  Kind kind() const { return kind_; }
  // Tests: leave out kinds the context offers, to run the others; without
  // blits, Move copies as a context without them does.
  void Allow(bool backBuffer, bool framebufferObject, bool blits = true);

 private:
  Kind Choose();
  bool BindFramebufferObject(int width, int height, bool& kept);
  void MoveByBlits(const gxtkRect& to, int dy);
  void DeleteFramebufferObject();

  const void* context_ = nullptr;
  int generation_ = 0;
  Kind kind_ = kNone;
  bool allowBackBuffer_ = true, allowFramebufferObject_ = true, allowBlits_ = true;
  bool bound_ = false;
  bool drawn_ = false;  // the back buffer has been drawn since the last swap
  unsigned int framebuffer_ = 0, colour_ = 0;
  int width_ = 0, height_ = 0;
};
