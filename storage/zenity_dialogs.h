// The Linux dialogs: the file requester and the message boxes as zenity
// processes, started with an argument vector and waited for. Used by the
// dialog layer (storage/dialogs.cpp) unless a test installs its own provider.
// If zenity cannot be run, the call gives the no-choice result and prints one
// line to standard output.
#pragma once

#include <string>
#include <vector>

#include "storage/dialogs.h"

class ZenityDialogs : public DialogProvider {
 public:
  String ChooseFile(const String& title, const String& filter, bool save,
                    const String& initialPath) override;
  int ShowMessageBox(const String& title, const String& text, int type) override;

  // The window the dialog is made transient for (an X window id, 0 = none).
  unsigned long parentWindow = 0;
};

// "A:png,jpg;B:txt" -> "--file-filter=A | *.png *.jpg", "--file-filter=B | *.txt".
// An entry without ":" is a list of extensions described as "Files"; the
// extension "*" stands for every file ("All files:*" -> "All files | *").
std::vector<std::string> ZenityFilterArguments(const String& filter);

// The whole command of the file requester. A relative starting folder is
// made absolute against workingDirectory.
std::vector<std::string> ZenityFileCommand(const String& title, const String& filter, bool save,
                                           const String& initialPath,
                                           const std::string& workingDirectory,
                                           unsigned long parentWindow = 0);

// The whole command of a message box of the given MessageBoxType.
std::vector<std::string> ZenityMessageCommand(const String& title, const String& text, int type,
                                              unsigned long parentWindow = 0);
