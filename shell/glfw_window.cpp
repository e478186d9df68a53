#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>

#include "graphics/gxtk_graphics.h"
#include "graphics/image.h"
#include "runtime/runtime_error.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "shell/key_translation.h"

const char* const windowTitle = "KVTR Tracker v1.230v - by Orrinval Vorlaj";

namespace {

KoGlfwGame* GameOf(GLFWwindow* window) {
  return static_cast<KoGlfwGame*>(glfwGetWindowUserPointer(window));
}

// The key as the user's keyboard layout labels it (letters, plus and minus).
int LayoutKey(int key, int scancode) { return KeyByLayoutName(key, glfwGetKeyName(key, scancode)); }

void OnKey(GLFWwindow* window, int key, int scancode, int action, int) {
  KoGlfwGame& game = *GameOf(window);
  DispatchGlfwKey(game, LayoutKey(key, scancode), action);
  // GLFW's own key names the place of the key on the keyboard, whatever its
  // label: the piano keys of the position layout go by it.
  int position = TranslateGlfwKey(key);
  if (action == GLFW_PRESS && position != 0) game.KeyInput(EvKeyPosition, position);
}

void OnChar(GLFWwindow* window, unsigned int codepoint) {
  GameOf(window)->KeyInput(EvKeyChar, static_cast<int>(codepoint));
}

// Every pointer event goes through here: window pixels become pixels of the
// application's screen, of which each is a zoom x zoom block of the window.
void SendPointer(GLFWwindow* window, int kind, int button, double x, double y, double wheel) {
  KoGlfwGame* game = GameOf(window);
  const int zoom = game->windowZoom;
  if (zoom > 1) {
    x = std::floor(x / zoom);
    y = std::floor(y / zoom);
  }
  game->MouseInput(kind, button, static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(wheel));
}

void OnMouseButton(GLFWwindow* window, int button, int action, int) {
  if (button < 0 || button > 2) return;
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  if (action == GLFW_RELEASE) {
    SendPointer(window, EvMouseUp, button, x, y, 0);
  } else if (action == GLFW_PRESS) {
    SendPointer(window, EvMouseDown, button, x, y, 0);
  }
}

void OnCursorPos(GLFWwindow* window, double x, double y) {
  SendPointer(window, EvMouseMove, -1, x, y, 0);
}

// The wheel carries the cursor's own position, so turning it never moves the
// recorded pointer.
void OnScroll(GLFWwindow* window, double, double yOffset) {
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  SendPointer(window, EvMouseMove, -1, x, y, yOffset);
}

// The render device skips frames that repeat the one on screen; these make
// it draw the next frame again.
void RedrawNextFrame() {
  if (graphicsDevice) graphicsDevice->InvalidateFrame();
}

void OnWindowSize(GLFWwindow* window, int width, int height) {
  KoGlfwGame* game = GameOf(window);
  game->windowWidth = width / game->windowZoom;
  game->windowHeight = height / game->windowZoom;
  RedrawNextFrame();
}

void OnFramebufferSize(GLFWwindow*, int, int) { RedrawNextFrame(); }

// Uncovered or otherwise damaged: the window's contents are gone.
void OnWindowRefresh(GLFWwindow*) { RedrawNextFrame(); }

// The close button becomes the close key; the delegate ends the process on it.
void OnWindowClose(GLFWwindow* window) {
  glfwSetWindowShouldClose(window, GLFW_FALSE);
  KoGlfwGame* game = GameOf(window);
  game->KeyInput(EvKeyDown, KeyCodeClose);
  game->KeyInput(EvKeyUp, KeyCodeClose);
}

}  // namespace

void DispatchGlfwKey(KoGame& game, int key, int action) {
  int code = TranslateGlfwKey(key);
  if (code == 0) return;
  if (action == GLFW_RELEASE) {
    game.KeyInput(EvKeyUp, code);
  } else if (action == GLFW_PRESS || action == GLFW_REPEAT) {
    // A repeat is a key-down of a held key: no new hit, but the editing keys
    // send their character again.
    game.KeyInput(EvKeyDown, code);
    if (int ch = SynthesizedChar(code)) game.KeyInput(EvKeyChar, ch);
  }
}

void KoGlfwGame::OpenWindow(int width, int height, int flags) {
  if (window) {
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
      int code = TranslateGlfwKey(LayoutKey(key, 0));
      if (code != 0 && glfwGetKey(window, key) == GLFW_PRESS) KeyInput(EvKeyUp, code);
    }
    glfwDestroyWindow(window);
    window = nullptr;
  }

  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, flags & WindowDepthBuffer ? 32 : 0);
  glfwWindowHint(GLFW_STENCIL_BITS, flags & WindowStencilBuffer ? 8 : 0);
  glfwWindowHint(GLFW_RESIZABLE, flags & WindowResizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, flags & WindowDecorated ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_FLOATING, flags & WindowFloating ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, flags & WindowFullscreen ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, flags & WindowSingleBuffer ? GLFW_FALSE : GLFW_TRUE);
  glfwWindowHint(GLFW_SAMPLES, 0);
  glfwWindowHint(GLFW_REFRESH_RATE, 60);

  baseWidth = width;
  baseHeight = height;
  zoomCentre = ZoomCentre();
  if (!(flags & WindowFullscreen)) {
    // Created hidden and shown only once centred, so it never appears
    // elsewhere; at the zoom in effect.
    const int zoomedWidth = width * windowZoom, zoomedHeight = height * windowZoom;
    window = glfwCreateWindow(zoomedWidth, zoomedHeight, windowTitle, nullptr, nullptr);
    if (window) {
      windowWidth = width;
      windowHeight = height;
      graphicsGeneration += 1;
      glfwSetWindowPos(window, (desktopVideoMode.width - zoomedWidth) / 2,
                       (desktopVideoMode.height - zoomedHeight) / 2);
      glfwShowWindow(window);
    }
  } else {
    // A full-screen window is not zoomed.
    windowZoom = kMinWindowZoom;
    if (graphicsDevice) graphicsDevice->SetWindowZoom(windowZoom);
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    int index = (flags & WindowSecondMonitor) && count >= 2 ? 1 : 0;
    if (monitors && count > 0) {
      window = glfwCreateWindow(width, height, windowTitle, monitors[index], nullptr);
    }
    if (window) {
      windowWidth = width;
      windowHeight = height;
      graphicsGeneration += 1;
    }
  }
  if (!window) {
    PrintLine(std::string("glfwCreateWindow FAILED!"));
    std::abort();
  }

  glfwMakeContextCurrent(window);
  if (swapInterval >= 0) glfwSwapInterval(swapInterval);
  InstallCallbacks();
}

void KoGlfwGame::InstallCallbacks() {
  glfwSetWindowUserPointer(window, this);
  glfwSetKeyCallback(window, OnKey);
  glfwSetCharCallback(window, OnChar);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursorPos);
  glfwSetScrollCallback(window, OnScroll);
  glfwSetWindowSizeCallback(window, OnWindowSize);
  glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
  glfwSetWindowRefreshCallback(window, OnWindowRefresh);
  glfwSetWindowCloseCallback(window, OnWindowClose);
}

std::vector<KoDisplayMode*> KoGlfwGame::ListDisplayModes() {
  std::vector<KoDisplayMode*> list;
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return list;
  int count = 0;
  const GLFWvidmode* modes = glfwGetVideoModes(monitor, &count);
  for (int i = 0; modes && i < count; ++i) {
    if (modes[i].refreshRate == 60 || modes[i].refreshRate == 0) {
      list.push_back(new KoDisplayMode(modes[i].width, modes[i].height));
    }
  }
  return list;
}

// None when the platform reported no primary monitor at start.
KoDisplayMode* KoGlfwGame::CurrentDesktopMode() {
  if (desktopVideoMode.width == 0 && desktopVideoMode.height == 0) return nullptr;
  return new KoDisplayMode(desktopVideoMode.width, desktopVideoMode.height);
}

void KoGlfwGame::ChangeSwapInterval(int interval) {
  swapInterval = interval;
  if (interval >= 0 && window) glfwSwapInterval(interval);
}
