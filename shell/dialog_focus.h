// The keyboard focus around the storage layer's modal dialogs, kept with
// GLFW: the window of the current GL context is remembered when a dialog
// opens, the dialog is made transient for its X window, and the window gets
// the focus back when the dialog closes. Installed once by the start-up
// (shell/startup.cpp) after glfwInit; main thread only.
#pragma once

// Hands the GLFW focus hooks to the dialog layer (storage/dialogs.h).
void InstallDialogFocusHooks();
