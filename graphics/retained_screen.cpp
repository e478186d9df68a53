#include "graphics/retained_screen.h"

#include <algorithm>

#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "graphics/gxtk_surface.h"

namespace {

// Functions beyond OpenGL 1.x are looked up in the current context.
struct Functions {
  PFNGLXCOPYSUBBUFFERMESAPROC copySubBuffer = nullptr;
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
  PFNGLWINDOWPOS2IPROC windowPos2i = nullptr;
  PFNGLBLITFRAMEBUFFERPROC moveBlit = nullptr;
  const void* moveContext = nullptr;
};

Functions gl;

template <typename T>
bool Load(T& function, const char* name) {
  function = reinterpret_cast<T>(glfwGetProcAddress(name));
  return function != nullptr;
}

// OpenGL 3.0 or ARB_framebuffer_object: framebuffer objects and blits.
bool HasCoreFramebuffers() {
  if (glfwExtensionSupported("GL_ARB_framebuffer_object")) return true;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && version[0] >= '3' && version[0] <= '9' && version[1] == '.';
}

bool HasFramebufferObjects() {
  if (!HasCoreFramebuffers()) return false;
  return Load(gl.genFramebuffers, "glGenFramebuffers") &&
         Load(gl.bindFramebuffer, "glBindFramebuffer") &&
         Load(gl.deleteFramebuffers, "glDeleteFramebuffers") &&
         Load(gl.framebufferTexture2D, "glFramebufferTexture2D") &&
         Load(gl.checkFramebufferStatus, "glCheckFramebufferStatus") &&
         Load(gl.blitFramebuffer, "glBlitFramebuffer");
}

// Looks up, for the current context, what Move copies with: a blit within
// the framebuffer where there is one (OpenGL 3.0, ARB_framebuffer_object or
// EXT_framebuffer_blit), else glCopyPixels placed by glWindowPos2i (1.4).
void LoadMoveFunctions(bool blits) {
  gl.moveBlit = nullptr;
  Load(gl.windowPos2i, "glWindowPos2i");
  if (!blits) return;
  if (HasCoreFramebuffers()) {
    Load(gl.moveBlit, "glBlitFramebuffer");
  } else if (glfwExtensionSupported("GL_EXT_framebuffer_blit")) {
    Load(gl.moveBlit, "glBlitFramebufferEXT");
  }
}

}  // namespace

gxtkRetainedScreen::Kind gxtkRetainedScreen::Choose() {
  if (allowBackBuffer_ && glfwGetX11Display() &&
      glfwExtensionSupported("GLX_MESA_copy_sub_buffer") &&
      Load(gl.copySubBuffer, "glXCopySubBufferMESA")) {
    return kBackBuffer;
  }
  return allowFramebufferObject_ && HasFramebufferObjects() ? kFramebufferObject : kNone;
}

void gxtkRetainedScreen::Allow(bool backBuffer, bool framebufferObject, bool blits) {
  Unbind();
  allowBackBuffer_ = backBuffer;
  allowFramebufferObject_ = framebufferObject;
  allowBlits_ = blits;
  gl.moveContext = nullptr;
  context_ = nullptr;  // choose again at the next Bind
}

bool gxtkRetainedScreen::Bind(int width, int height, bool& kept) {
  kept = false;
  const void* context = glfwGetCurrentContext();
  if (!context || width <= 0 || height <= 0) return false;
  if (context != context_ || generation_ != graphicsGeneration) {
    // Objects of another context are not ours to delete from this one.
    context_ = context;
    generation_ = graphicsGeneration;
    framebuffer_ = colour_ = 0;
    bound_ = drawn_ = false;
    kind_ = Choose();
  }
  if (kind_ == kFramebufferObject) return BindFramebufferObject(width, height, kept);
  if (kind_ != kBackBuffer) return false;
  kept = drawn_ && width == width_ && height == height_;
  width_ = width;
  height_ = height;
  bound_ = true;
  return true;
}

bool gxtkRetainedScreen::BindFramebufferObject(int width, int height, bool& kept) {
  if (framebuffer_ != 0 && width == width_ && height == height_) {
    kept = true;
  } else {
    DeleteFramebufferObject();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    gl.genFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      DeleteFramebufferObject();
      kind_ = kNone;
      bound_ = false;
      return false;
    }
    width_ = width;
    height_ = height;
  }
  if (!bound_) gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  bound_ = true;
  return true;
}

void gxtkRetainedScreen::DeleteFramebufferObject() {
  if (framebuffer_ == 0) return;
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.deleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &colour_);
  framebuffer_ = colour_ = 0;
  bound_ = false;
}

bool gxtkRetainedScreen::Present(const gxtkRect* box) {
  if (!bound_) return false;
  bound_ = false;
  glDisable(GL_SCISSOR_TEST);
  if (kind_ == kFramebufferObject) {
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  drawn_ = true;
  GLFWwindow* window = glfwGetCurrentContext();
  Display* display = glfwGetX11Display();
  const GLXWindow drawable = glfwGetGLXWindow(window);
  if (!box) {
    gl.copySubBuffer(display, drawable, 0, 0, width_, height_);
    return true;
  }
  if (box->Empty()) return true;
  // The copy takes GL window coordinates, origin bottom-left.
  gl.copySubBuffer(display, drawable, box->x0, height_ - box->y1, box->x1 - box->x0,
                   box->y1 - box->y0);
  return true;
}

bool gxtkRetainedScreen::Move(const gxtkRect& to, int dy) {
  if (!bound_ || to.Empty()) return false;
  const void* context = glfwGetCurrentContext();
  if (gl.moveContext != context) {
    LoadMoveFunctions(allowBlits_);
    gl.moveContext = context;
  }
  if ((!gl.moveBlit && !gl.windowPos2i) || to.x0 < 0 || to.y0 < 0 || to.x1 > width_ ||
      to.y1 + dy > height_ || to.y0 + dy < 0) {
    return false;
  }
  // A straight copy: nothing blended, textured or cut off on the way.
  glDisable(GL_SCISSOR_TEST);
  if (gl.moveBlit) {
    MoveByBlits(to, dy);
    return true;
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glPixelZoom(1, 1);
  const int w = to.x1 - to.x0, h = to.y1 - to.y0;
  gl.windowPos2i(to.x0, height_ - to.y1);
  glCopyPixels(to.x0, height_ - to.y1 - dy, w, h, GL_COLOR);
  return true;
}

// A blit whose source and destination overlap is undefined, and software
// rasterisers copy glCopyPixels through a drawn texture at many times the
// cost of a blit. So the move goes in strips |dy| high, each clear of its
// own source, starting on the side the pixels move towards: no strip
// overwrites pixels that a later strip has yet to read.
void gxtkRetainedScreen::MoveByBlits(const gxtkRect& to, int dy) {
  const int step = dy > 0 ? dy : -dy;
  const int strips = (to.y1 - to.y0 + step - 1) / step;
  for (int i = 0; i < strips; ++i) {
    int y0, y1;  // top-left origin
    if (dy > 0) {
      y0 = to.y0 + i * step;
      y1 = std::min(y0 + step, to.y1);
    } else {
      y1 = to.y1 - i * step;
      y0 = std::max(y1 - step, to.y0);
    }
    gl.moveBlit(to.x0, height_ - y1 - dy, to.x1, height_ - y0 - dy, to.x0, height_ - y1, to.x1,
                height_ - y0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

void gxtkRetainedScreen::Unbind() {
  if (!bound_) return;
  if (kind_ == kFramebufferObject) gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  bound_ = false;
}
