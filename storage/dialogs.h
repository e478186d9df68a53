// Modal file requester and message boxes. On Linux they are zenity processes
// started with an argument vector; the main loop is blocked while one is open
// and the keyboard focus goes back to the tracker window afterwards.
// Tests replace the platform with a scripted DialogProvider.
#pragma once

#include "shell/runtime/text.h"

// Buttons and icons of ShowMessageBox.
enum MessageBoxType {
  kMessageOk = 0,
  kMessageOkCancel = 1,
  kMessageYesNoCancel = 2,
  kMessageWarning = 16,  // or-ed in for a warning icon
};
// What ShowMessageBox returns.
enum MessageBoxButton { kButtonNone = 0, kButtonOk = 1, kButtonCancel = 2, kButtonYes = 6, kButtonNo = 7 };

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

String ChooseFile(const String& title, const String& filter, bool save, const String& initialPath);
int ShowMessageBox(const String& title, const String& text, int type);
void ShowNotice(const String& title, const String& text, bool serious);
bool AskOkCancel(const String& title, const String& text, bool serious);
int AskYesNoCancel(const String& title, const String& text, bool serious);
