/*
 * Checks the dialog calls at three depths: the wrapper functions against a scripted provider that
 * logs its calls, the zenity argument vectors as plain values, and the real process path against a
 * shell script named zenity. The first group installs its provider in SetUp and takes it out in
 * TearDown, so later tests reach the platform dialogs again. The last group points PATH at a
 * temporary folder; its scripts choose the exit status and output, and the tests compare the
 * answer returned and the line printed on failure.
 */
#include "storage/dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "storage/zenity_dialogs.h"
#include "tests/support/temp_dir.h"

namespace {

using Args = std::vector<std::string>;

// Answers with the preset path or button and logs the arguments joined by "|", so that a test can
// compare whole calls as strings.
class ScriptedDialogs : public DialogProvider {
 public:
  String ChooseFile(const String& title, const String& filter, bool save,
                    const String& initialPath) override {
    // An empty argument still leaves its separators: a save without a filter is logged as
    // "Save||name.dat|save".
    calls.push_back(EncodeUtf8(title + u"|" + filter + u"|" + initialPath) +
                    (save ? "|save" : "|open"));
    return answerPath;
  }
  int ShowMessageBox(const String& title, const String& text, int type) override {
    // The type is logged as a number, so or-ed flags show up as their sum.
    calls.push_back(EncodeUtf8(title + u"|" + text) + "|" + std::to_string(type));
    return answerButton;
  }
  String answerPath;
  int answerButton = kButtonNone;
  std::vector<std::string> calls;
};

class DialogLayer : public ::testing::Test {
 protected:
  void SetUp() override { SetDialogProvider(&dialogs); }
  // The provider is not owned by the dialog layer, so it has to be taken out before the fixture's
  // member is destroyed.
  void TearDown() override { SetDialogProvider(nullptr); }
  ScriptedDialogs dialogs;
};

TEST_F(DialogLayer, MessageBoxVariantsMapTheirButtons) {
  // Both wrappers get the same button, even one their box does not offer: Yes is false for
  // AskOkCancel, and OK is -1 for AskYesNoCancel.
  struct {
    int button;
    bool ok;
    int yesNo;
  } rows[] = {
      {kButtonOk, true, -1},  {kButtonCancel, false, -1}, {kButtonNone, false, -1},
      {kButtonYes, false, 1}, {kButtonNo, false, 0},
  };
  for (auto r : rows) {
    dialogs.answerButton = r.button;
    EXPECT_EQ(AskOkCancel(u"T", u"x", false), r.ok) << r.button;
    EXPECT_EQ(AskYesNoCancel(u"T", u"x", true), r.yesNo) << r.button;
  }
  // Drops the ten calls logged by the loop (five rows, two calls each), so that the comparison
  // below sees four.
  dialogs.calls.clear();
  ShowNotice(u"N", u"fine", false);
  ShowNotice(u"N", u"bad", true);
  AskOkCancel(u"Q", u"sure?", true);
  AskYesNoCancel(u"Q", u"keep?", false);
  // A serious box adds kMessageWarning to its buttons: 0 + 16 = 16 for the notice and 1 + 16 = 17
  // for OK/Cancel. The last box is not serious and stays 2.
  EXPECT_EQ(dialogs.calls, (Args{"N|fine|0", "N|bad|16", "Q|sure?|17", "Q|keep?|2"}));
  EXPECT_EQ(savedFocusWindow, nullptr);  // no window has a context here
}

TEST_F(DialogLayer, ChooseFilePassesItsArgumentsAndRejectsLongNames) {
  dialogs.answerPath = u"/x/data/songs/a.dat";
  EXPECT_EQ(ChooseFile(u"Pick", u"SongData:dat", false, u"data/songs/"), u"/x/data/songs/a.dat");
  EXPECT_EQ(ChooseFile(u"Save", u"", true, u"name.dat"), u"/x/data/songs/a.dat");
  EXPECT_EQ(dialogs.calls, (Args{"Pick|SongData:dat|data/songs/|open", "Save||name.dat|save"}));

  // One character more than kMaxDialogPath, so the name is refused with or without a folder before
  // it.
  String longName(261, u'n');
  EXPECT_EQ(ChooseFile(u"Pick", u"", false, u"data/" + longName), u"");
  EXPECT_EQ(ChooseFile(u"Pick", u"", false, longName), u"");
  EXPECT_EQ(dialogs.calls.size(), 2u);  // nothing was shown
  // Folder and name have 260 characters each, 521 with the slash. This passes because only the
  // part after the last "/" is measured and 260 itself is allowed.
  EXPECT_EQ(ChooseFile(u"Pick", u"", false, longName.substr(1) + u"/" + longName.substr(1)),
            u"/x/data/songs/a.dat");
}

TEST(ZenityCommands, Filters) {
  // A group without a colon is described as "Files", empty groups between semicolons give no
  // argument, and "*" stays a bare "*" where an extension would become "*.ext".
  struct {
    const char16_t* filter;
    Args arguments;
  } rows[] = {
      {u"SongData:dat", {"--file-filter=SongData | *.dat"}},
      {u"A:png,jpg;B:txt", {"--file-filter=A | *.png *.jpg", "--file-filter=B | *.txt"}},
      {u"png,jpg", {"--file-filter=Files | *.png *.jpg"}},
      {u"A:png;;", {"--file-filter=A | *.png"}},
      {u"SongData:dat;All files:*",
       {"--file-filter=SongData | *.dat", "--file-filter=All files | *"}},
      {u"", {}},
  };
  for (auto& r : rows) EXPECT_EQ(ZenityFilterArguments(r.filter), r.arguments);
}

TEST(ZenityCommands, FileRequesterStartsInTheInitialFolder) {
  // A relative path with a folder in it is put under the working directory passed as fifth
  // argument. The calls below show that an absolute path and a bare file name go through
  // unchanged, and that an empty path adds no --filename.
  EXPECT_EQ(
      ZenityFileCommand(u"Select a File from DATA/SONGS/ to Load!", u"SongData:dat", false,
                        u"data/songs/", "/home/me/kv"),
      (Args{"zenity", "--file-selection", "--title=Select a File from DATA/SONGS/ to Load!",
            "--modal", "--filename=/home/me/kv/data/songs/", "--file-filter=SongData | *.dat"}));
  // The sixth argument becomes --attach; the calls that leave it out get no such option.
  EXPECT_EQ(ZenityFileCommand(u"S", u"", true, u"/abs/dir/tune.dat", "/cwd", 77),
            (Args{"zenity", "--file-selection", "--title=S", "--modal", "--attach=77", "--save",
                  "--confirm-overwrite", "--filename=/abs/dir/tune.dat"}));
  EXPECT_EQ(ZenityFileCommand(u"S", u"", false, u"tune.dat", "/cwd"),
            (Args{"zenity", "--file-selection", "--title=S", "--modal", "--filename=tune.dat"}));
  EXPECT_EQ(ZenityFileCommand(u"S", u"", false, u"", "/cwd"),
            (Args{"zenity", "--file-selection", "--title=S", "--modal"}));
}

TEST(ZenityCommands, MessageBoxes) {
  // The text is passed unescaped. It relies on --no-markup, without which zenity would read "<b>"
  // and "&" as markup.
  EXPECT_EQ(ZenityMessageCommand(u"File Operation", u"a <b> & c", kMessageOkCancel),
            (Args{"zenity", "--question", "--icon-name=dialog-information", "--ok-label=OK",
                  "--cancel-label=Cancel", "--title=File Operation", "--modal", "--text=a <b> & c",
                  "--no-markup"}));
  // A zenity question has two buttons of its own, for OK and Cancel, so No has to be an extra one.
  EXPECT_EQ(ZenityMessageCommand(u"T", u"x", kMessageYesNoCancel | kMessageWarning),
            (Args{"zenity", "--question", "--icon-name=dialog-warning", "--ok-label=Yes",
                  "--cancel-label=Cancel", "--extra-button=No", "--title=T", "--modal", "--text=x",
                  "--no-markup"}));
  EXPECT_EQ(ZenityMessageCommand(u"T", u"x", kMessageOk)[1], "--info");
  EXPECT_EQ(ZenityMessageCommand(u"T", u"x", kMessageOk | kMessageWarning)[1], "--warning");
  // An error box takes its look from --error and gets no --icon-name.
  EXPECT_EQ(ZenityMessageCommand(u"KVTR", u"Cannot save /x/a.dat: Read-only file system",
                                 kMessageOk | kMessageError),
            (std::vector<std::string>{"zenity", "--error", "--title=KVTR", "--modal",
                                      "--text=Cannot save /x/a.dat: Read-only file system",
                                      "--no-markup"}));
}

// Runs the real zenity code path against a stand-in program called zenity
// placed first on PATH.
class FakeZenity : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    savedPath = path ? path : "";
    // PATH holds the temporary folder alone, so the scripts can use only shell built-ins such as
    // printf, kill and exit.
    setenv("PATH", dir.path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

  // Installs a zenity that stores its arguments, one to a line, in the file "args" and then runs
  // body. The quoted "$@" keeps an argument with spaces in one piece.
  void Script(const std::string& body) {
    std::string file = dir.Write(
        "zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir.File("args") + "\n" + body + "\n");
    // Without the execute bit the script could not be started as a program.
    chmod(file.c_str(), 0755);
  }
  std::string Printed() { return testing::internal::GetCapturedStdout(); }

  TempDir dir;
  std::string savedPath;
  ZenityDialogs zenity;
};

TEST_F(FakeZenity, AnswersComeFromStatusAndOutput) {
  Script("printf '/picked/a b.dat\\n'; exit 0");
  testing::internal::CaptureStdout();
  // The title looks like shell code and must arrive letter for letter, which shows that no shell
  // reads the command. The path comes back without its closing newline and with its space kept.
  EXPECT_EQ(zenity.ChooseFile(u"$(touch gotcha) 'q'", u"SongData:dat", false, u"/s/"),
            u"/picked/a b.dat");
  EXPECT_EQ(TempDir::Read(dir.File("args")),
            "--file-selection\n--title=$(touch gotcha) 'q'\n--modal\n--filename=/s/\n"
            "--file-filter=SongData | *.dat\n");
  Script("exit 1");
  EXPECT_EQ(zenity.ChooseFile(u"t", u"", false, u""), u"");
  EXPECT_EQ(zenity.ShowMessageBox(u"t", u"x", kMessageOkCancel), kButtonCancel);
  EXPECT_EQ(zenity.ShowMessageBox(u"t", u"x", kMessageYesNoCancel), kButtonCancel);
  // Cancel and the extra button both end with status 1; the printed label is what tells No from
  // Cancel.
  Script("printf 'No\\n'; exit 1");
  EXPECT_EQ(zenity.ShowMessageBox(u"t", u"x", kMessageYesNoCancel), kButtonNo);
  Script("exit 0");
  EXPECT_EQ(zenity.ShowMessageBox(u"t", u"x", kMessageYesNoCancel), kButtonYes);
  EXPECT_EQ(zenity.ShowMessageBox(u"t", u"x", kMessageOkCancel), kButtonOk);
  EXPECT_EQ(zenity.ShowMessageBox(u"t", u"x", kMessageOk), kButtonOk);
  EXPECT_EQ(Printed(), "");  // answers and cancels print nothing
}

TEST_F(FakeZenity, FailuresGiveTheNoChoiceResultAndOneLine) {
  // None of these endings is an answer: statuses other than 0 and 1 count as failures, and "$$"
  // makes the script kill its own process, so a signal is reported instead of a status.
  struct {
    const char* body;
    const char* line;
  } rows[] = {
      {"exit 127", "Dialog not shown: zenity failed with status 127\n"},
      {"exit 255", "Dialog not shown: zenity failed with status 255\n"},
      {"kill -9 $$", "Dialog closed: zenity was ended by signal 9\n"},
  };
  for (auto& r : rows) {
    Script(r.body);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zenity.ChooseFile(u"t", u"", false, u""), u"");
    EXPECT_EQ(Printed(), r.line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zenity.ShowMessageBox(u"t", u"x", kMessageOkCancel), kButtonNone);
    EXPECT_EQ(Printed(), r.line);
  }
  // This fixture sets no provider, so the wrappers called below run the platform dialogs and fail
  // to find the program.
  std::remove(dir.File("zenity").c_str());  // no zenity at all
  testing::internal::CaptureStdout();
  EXPECT_EQ(AskYesNoCancel(u"t", u"x", false), -1);
  EXPECT_EQ(Printed(),
            "Dialog not shown: zenity could not be started (No such file or directory)\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ChooseFile(u"t", u"SongData:dat", false, u"data/songs/"), u"");
  EXPECT_FALSE(AskOkCancel(u"t", u"x", false));
  std::string printed = Printed();
  // Two failed dialogs print two lines, one for each call.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
}

}  // namespace
