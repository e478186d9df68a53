/*
 * Wraps three GLFW calls as functions on untyped window pointers and hands them to the dialog
 * layer as one set of hooks.
 */
#include "shell/dialog_focus.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include "storage/dialogs.h"

namespace {

// Null when the calling thread has no current context.
void* CurrentContextWindow() { return glfwGetCurrentContext(); }

void FocusWindow(void* window) { glfwFocusWindow(static_cast<GLFWwindow*>(window)); }

unsigned long X11Window(void* window) { return glfwGetX11Window(static_cast<GLFWwindow*>(window)); }

}  // namespace

void InstallDialogFocusHooks() {
  DialogFocusHooks hooks;
  hooks.focusedWindow = CurrentContextWindow;
  hooks.focusWindow = FocusWindow;
  hooks.nativeWindow = X11Window;
  SetDialogFocusHooks(hooks);
}
