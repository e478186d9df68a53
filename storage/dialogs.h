// Modal file requester and message boxes. On Linux they are zenity processes
// started with an argument vector; the main loop is blocked while one is open
// and the keyboard focus goes back to the tracker window afterwards, through
// focus hooks the shell installs at start-up (storage names no window
// system). Tests replace the platform with a scripted DialogProvider.
#pragma once

#include "runtime/text.h"

// How the dialog layer keeps the keyboard focus. Windows are opaque handles;
// any hook may be null, and without hooks no window is remembered.
struct DialogFocusHooks {
  // The window that has the keyboard focus now, or null.
  void* (*focusedWindow)() = nullptr;
  // Gives the keyboard focus back to a window focusedWindow returned.
  void (*focusWindow)(void* window) = nullptr;
  // The X window id of such a window, which the dialog is made transient for.
  unsigned long (*nativeWindow)(void* window) = nullptr;
};
void SetDialogFocusHooks(const DialogFocusHooks& hooks);

// The window that had the keyboard focus when the last dialog opened; it
// gets the focus back when the dialog closes.
extern void* savedFocusWindow;

// Longest preselected file name ChooseFile accepts.
constexpr int kMaxDialogPath = 260;

// Buttons and icons of ShowMessageBox.
enum MessageBoxType {
  kMessageOk = 0,
  kMessageOkCancel = 1,
  kMessageYesNoCancel = 2,
  kMessageWarning = 16,  // or-ed in for a warning icon
  kMessageError = 32,    // or-ed into an OK box: an error message
};
// What ShowMessageBox returns.
enum MessageBoxButton {
  kButtonNone = 0,
  kButtonOk = 1,
  kButtonCancel = 2,
  kButtonYes = 6,
  kButtonNo = 7
};

class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // Full path of the chosen file, or "" when cancelled.
  virtual String ChooseFile(const String& title, const String& filter, bool save,
                            const String& initialPath) = 0;
  virtual int ShowMessageBox(const String& title, const String& text, int type) = 0;
};

// Replaces the platform dialogs (null restores them). Not owned.
void SetDialogProvider(DialogProvider* provider);

// Called with a dialog's title and text (a file chooser has none) just
// before it opens, so that the tracker can say what it is for. Null: none.
using DialogOpeningHook = void (*)(const String& title, const String& text);
void SetDialogOpeningHook(DialogOpeningHook hook);

// Filter "Desc:ext1,ext2;Desc2:ext3" ("*" for every file). Returns the chosen full path ("/"
// separators), or "" when cancelled, when the name after the initial path's
// last "/" is longer than kMaxDialogPath, or when no dialog can be shown.
String ChooseFile(const String& title, const String& filter, bool save, const String& initialPath);
int ShowMessageBox(const String& title, const String& text, int type);
void ShowNotice(const String& title, const String& text, bool serious);
// An error message with an OK button ("KVTR", "Cannot save FILE: REASON").
void ShowError(const String& title, const String& text);
// True only for OK.
bool AskOkCancel(const String& title, const String& text, bool serious);
// 1 Yes, 0 No, -1 Cancel, closed or not shown.
int AskYesNoCancel(const String& title, const String& text, bool serious);
