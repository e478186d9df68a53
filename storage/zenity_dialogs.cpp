#include "storage/zenity_dialogs.h"

#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "runtime/runtime_error.h"
#include "storage/child_process.h"

namespace {

void AddCommon(std::vector<std::string>& command, const String& title, unsigned long parentWindow) {
  command.push_back("--title=" + EncodeUtf8(title));
  command.push_back("--modal");
  if (parentWindow != 0) command.push_back("--attach=" + std::to_string(parentWindow));
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// True when zenity ran and ended by itself with status 0 or 1 (answer or
// cancel); otherwise prints the one line that explains the missing dialog
// (none when it was closed because the process is asked to stop).
bool Answered(const ChildOutcome& outcome) {
  if (outcome.stopped) return false;  // the process is ending: no answer, no complaint
  if (!outcome.started) {
    PrintLine("Dialog not shown: zenity could not be started (" +
              std::string(strerror(outcome.startError)) + ")");
    return false;
  }
  if (!outcome.exited) {
    PrintLine("Dialog closed: zenity was ended by signal " + std::to_string(outcome.signal));
    return false;
  }
  if (outcome.exitStatus != 0 && outcome.exitStatus != 1) {
    PrintLine("Dialog not shown: zenity failed with status " + std::to_string(outcome.exitStatus));
    return false;
  }
  return true;
}

std::string WithoutTrailingNewline(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::vector<std::string> ZenityFilterArguments(const String& filter) {
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t end = filter.find(u';', start);
    if (end == String::npos) end = filter.size();
    String entry = filter.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    size_t colon = entry.find(u':');
    String description = colon == String::npos ? String(u"Files") : entry.substr(0, colon);
    String extensions = colon == String::npos ? entry : entry.substr(colon + 1);
    std::string argument = "--file-filter=" + EncodeUtf8(description) + " |";
    size_t from = 0;
    while (from <= extensions.size()) {
      size_t comma = extensions.find(u',', from);
      if (comma == String::npos) comma = extensions.size();
      String extension = extensions.substr(from, comma - from);
      if (extension == u"*") {
        argument += " *";  // every file, with an extension or without
      } else if (!extension.empty()) {
        argument += " *." + EncodeUtf8(extension);
      }
      from = comma + 1;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::vector<std::string> ZenityFileCommand(const String& title, const String& filter, bool save,
                                           const String& initialPath,
                                           const std::string& workingDirectory,
                                           unsigned long parentWindow) {
  std::vector<std::string> command = {"zenity", "--file-selection"};
  AddCommon(command, title, parentWindow);
  if (save) {
    command.push_back("--save");
    command.push_back("--confirm-overwrite");
  }
  // zenity opens the folder of an absolute --filename; a name after the last
  // "/" is preselected. Without a folder the name alone is passed and the
  // dialog starts in its default folder.
  size_t slash = initialPath.rfind(u'/');
  std::string folder =
      slash == String::npos ? std::string() : EncodeUtf8(initialPath.substr(0, slash + 1));
  std::string name =
      EncodeUtf8(slash == String::npos ? initialPath : initialPath.substr(slash + 1));
  if (!folder.empty() && folder[0] != '/' && !workingDirectory.empty())
    folder = workingDirectory + "/" + folder;
  if (!folder.empty() || !name.empty()) command.push_back("--filename=" + folder + name);
  for (const std::string& argument : ZenityFilterArguments(filter)) command.push_back(argument);
  return command;
}

std::vector<std::string> ZenityMessageCommand(const String& title, const String& text, int type,
                                              unsigned long parentWindow) {
  bool serious = (type & kMessageWarning) != 0;
  int buttons = type & ~(kMessageWarning | kMessageError);
  std::vector<std::string> command = {"zenity"};
  if (buttons == kMessageOkCancel || buttons == kMessageYesNoCancel) {
    command.push_back("--question");
    command.push_back(serious ? "--icon-name=dialog-warning" : "--icon-name=dialog-information");
    if (buttons == kMessageOkCancel) {
      command.push_back("--ok-label=OK");
      command.push_back("--cancel-label=Cancel");
    } else {
      // Escape and the window button answer like the cancel button, so Cancel
      // takes that role and No is the extra button, which zenity reports by
      // printing its label.
      command.push_back("--ok-label=Yes");
      command.push_back("--cancel-label=Cancel");
      command.push_back("--extra-button=No");
    }
  } else {
    command.push_back((type & kMessageError) ? "--error" : serious ? "--warning" : "--info");
  }
  AddCommon(command, title, parentWindow);
  command.push_back("--text=" + EncodeUtf8(text));
  command.push_back("--no-markup");
  return command;
}

String ZenityDialogs::ChooseFile(const String& title, const String& filter, bool save,
                                 const String& initialPath) {
  ChildOutcome outcome = RunChild(
      ZenityFileCommand(title, filter, save, initialPath, WorkingDirectory(), parentWindow));
  if (!Answered(outcome) || outcome.exitStatus != 0) return String();
  return DecodeUtf8(WithoutTrailingNewline(outcome.output));
}

int ZenityDialogs::ShowMessageBox(const String& title, const String& text, int type) {
  ChildOutcome outcome = RunChild(ZenityMessageCommand(title, text, type, parentWindow));
  if (!Answered(outcome)) return kButtonNone;
  int buttons = type & ~(kMessageWarning | kMessageError);
  if (buttons == kMessageOkCancel) return outcome.exitStatus == 0 ? kButtonOk : kButtonCancel;
  if (buttons == kMessageYesNoCancel) {
    if (outcome.exitStatus == 0) return kButtonYes;
    return WithoutTrailingNewline(outcome.output) == "No" ? kButtonNo : kButtonCancel;
  }
  return kButtonOk;  // an OK-only box is acknowledged however it closes
}
