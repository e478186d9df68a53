/*
 * Opens file choosers and message boxes through a provider, either zenity or one set by a test.
 * Every dialog passes through WithProvider, which calls the opening hook, remembers the focused
 * window, runs the dialog and then gives the focus back. The notice, error and question helpers
 * only choose flags for ShowMessageBox and translate its button.
 */
#include "storage/dialogs.h"

#include "storage/zenity_dialogs.h"

// Overwritten as each dialog opens and not cleared when it closes.
void* savedFocusWindow = nullptr;

namespace {

DialogProvider* testProvider = nullptr;
DialogFocusHooks focusHooks;
DialogOpeningHook openingHook = nullptr;

// Remembers the tracker window while a dialog is open and hands the keyboard
// focus back afterwards: on a bare X server it would otherwise stay on the
// root window and the next keys would be lost.
class FocusKeeper {
 public:
  FocusKeeper() {
    savedFocusWindow = focusHooks.focusedWindow ? focusHooks.focusedWindow() : nullptr;
  }
  ~FocusKeeper() {
    if (savedFocusWindow && focusHooks.focusWindow) focusHooks.focusWindow(savedFocusWindow);
  }
};

template <typename Call>
auto WithProvider(const String& title, const String& text, Call call) {
  if (openingHook) openingHook(title, text);
  // Must come before the parent window is looked up, which reads the window saved here. Its
  // destructor runs after the call has its result, so the focus returns once the dialog is done.
  FocusKeeper keeper;
  if (testProvider) return call(*testProvider);
  ZenityDialogs zenity;
  if (savedFocusWindow && focusHooks.nativeWindow)
    zenity.parentWindow = focusHooks.nativeWindow(savedFocusWindow);
  return call(zenity);
}

}  // namespace

// The pointer is not owned, so the provider must outlive its use; null switches back to zenity.
void SetDialogProvider(DialogProvider* provider) { testProvider = provider; }

void SetDialogFocusHooks(const DialogFocusHooks& hooks) { focusHooks = hooks; }

void SetDialogOpeningHook(DialogOpeningHook hook) { openingHook = hook; }

String ChooseFile(const String& title, const String& filter, bool save, const String& initialPath) {
  size_t slash = initialPath.rfind(u'/');
  // Only the part after the last slash counts: "songs/tune.dat" has 14 units and its slash at 5,
  // which gives 8. A name over the limit returns before any hook runs.
  size_t nameLength = slash == String::npos ? initialPath.size() : initialPath.size() - slash - 1;
  if (nameLength > static_cast<size_t>(kMaxDialogPath)) return String();
  return WithProvider(title, String(), [&](DialogProvider& dialogs) {
    return dialogs.ChooseFile(title, filter, save, initialPath);
  });
}

int ShowMessageBox(const String& title, const String& text, int type) {
  return WithProvider(title, text, [&](DialogProvider& dialogs) {
    return dialogs.ShowMessageBox(title, text, type);
  });
}

void ShowNotice(const String& title, const String& text, bool serious) {
  ShowMessageBox(title, text, kMessageOk | (serious ? kMessageWarning : 0));
}

void ShowError(const String& title, const String& text) {
  ShowMessageBox(title, text, kMessageOk | kMessageError);
}

bool AskOkCancel(const String& title, const String& text, bool serious) {
  return ShowMessageBox(title, text, kMessageOkCancel | (serious ? kMessageWarning : 0)) ==
         kButtonOk;
}

int AskYesNoCancel(const String& title, const String& text, bool serious) {
  int button = ShowMessageBox(title, text, kMessageYesNoCancel | (serious ? kMessageWarning : 0));
  if (button == kButtonYes) return 1;
  if (button == kButtonNo) return 0;
  // Any other result counts as cancel.
  return -1;
}
