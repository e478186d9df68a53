#include "song/song_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "song/song.h"
#include "song/song_text.h"
#include "storage/dialogs.h"
#include "storage/paths.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

class ScriptedDialogs : public DialogProvider {
 public:
  String ChooseFile(const String& title, const String& filter, bool save,
                    const String& initialPath) override {
    chooseCalls.push_back(title + u"|" + filter + u"|" + (save ? u"save" : u"open") + u"|" +
                          initialPath);
    return chosenPath;
  }
  int ShowMessageBox(const String& title, const String& text, int type) override {
    messageCalls.push_back(title + u"|" + text);
    lastType = type;
    return button;
  }
  String chosenPath;
  int button = kButtonOk;
  int lastType = -1;
  std::vector<String> chooseCalls, messageCalls;
};

// One unit per value, for hand-made song texts.
String Units(std::initializer_list<int> values) {
  String text;
  for (int v : values) text.push_back(static_cast<char16_t>(v));
  return text;
}

// A song text with P patterns whose columns are all fill characters.
String BlankSongText(int patterns, int length, int speed) {
  String text = u"VTR1" + Units({length, speed, patterns});
  for (int column = 0; column < kColumns; ++column)
    text += String(patterns * 32, ColumnFill(column));
  text += String(256 + 249, u'\0');
  text += String(31 * 21, u' ');
  return text;
}

class SongFileTest : public ::testing::Test {
 protected:
  // The songs folder need not be called "songs"; it is made by the first save.
  void SetUp() override {
    UseSongsFolder(dir.path() + "/tunes");
    SetExecutablePathForTesting(FromLatin1(dir.path() + "/bin/kvtr"));
    SetDialogProvider(&dialogs);
    InitSongGlobals();
    BuildBlankSong();
  }
  void TearDown() override {
    SetDialogProvider(nullptr);
    SetExecutablePathForTesting(String());
  }

  std::string SongFile(const std::string& name) const { return songs + "/" + name; }
  std::string Saved(const std::string& name) {
    EXPECT_EQ(SaveSong(FromLatin1(name)), u"File Saved...");
    return TempDir::Read(SongFile(name));
  }
  String Load(const std::string& name) {
    dialogs.chosenPath = FromLatin1(SongFile(name));
    return LoadSong();
  }
  std::vector<std::string> FilesInSongs() const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(songs))
      names.push_back(entry.path().filename().string());
    return names;
  }

  TempDir dir;
  void UseSongsFolder(const std::string& folder) {
    songs = folder;
    songsEnv.reset();
    songsEnv.emplace("KVTR_SONGS", folder);
  }

  std::optional<ScopedEnv> songsEnv;
  std::string songs;
  ScriptedDialogs dialogs;
};

TEST_F(SongFileTest, NewSongIs1675BytesWithFieldsAtTheirPositions) {
  songLengthRows = 3 * 32;
  ticksPerRow = 6;
  noteTrack[1][0] = u'y';
  octaveTrack[4][31] = u'3';
  instrumentTable[0] = 1;
  instrumentTable[248] = 0x77;
  instrumentTable[249] = 9;  // not stored
  instrumentDescriptions[1] = u"Bass";
  instrumentDescriptions[31] = u"abcdefghijklmnopqrstuvwxyz";

  std::string file = Saved("tune.dat");
  ASSERT_EQ(file.size(), 1675u);
  EXPECT_EQ(file.substr(0, 4), "VTR1");
  EXPECT_EQ(file.substr(4, 3), std::string("\x03\x06\x01"));
  EXPECT_EQ(file[7], 'y');
  EXPECT_EQ(file.substr(8, 31), std::string(31, '.'));
  EXPECT_EQ(file.substr(7 + 4 * 32, 32), std::string(32, '0'));  // volume column 1
  EXPECT_EQ(file[7 + 15 * 32 + 31], '3');
  EXPECT_EQ(file.substr(519, 256), std::string(256, '\0'));  // order list
  EXPECT_EQ(file[775], '\x01');                              // instrument table
  EXPECT_EQ(file[1023], '\x77');
  EXPECT_EQ(file.substr(1024, 21), "Bass                 ");  // descriptions
  EXPECT_EQ(file.substr(1024 + 30 * 21, 21), "abcdefghijklmnopqrstu");

  ASSERT_EQ(dialogs.messageCalls.size(), 1u);
  EXPECT_EQ(dialogs.messageCalls[0],
            u"File Operation|There might be an existing File ! Do you really want to continue ?");
  EXPECT_EQ(dialogs.lastType, kMessageOkCancel);  // information icon
  EXPECT_EQ(FilesInSongs(), std::vector<std::string>{"tune.dat"});
}

TEST_F(SongFileTest, LargeUnitsTakeTwoBytes) {
  orderList[5] = 255;
  noteTrack[1][8191] = u'p';
  std::string all = Saved("all.dat");
  EXPECT_EQ(all.size(), 1163u + 512 * 256 + 2);             // P and the entry take two bytes each
  EXPECT_EQ(all.substr(6, 2), "\xC4\x80");                  // P = 256
  EXPECT_EQ(all[8 + 8191], 'p');                            // every cell of every column
  EXPECT_EQ(all.substr(8 + 512 * 256 + 5, 2), "\xC3\xBF");  // order entry 255

  orderList[5] = 0;
  noteTrack[1][8191] = u'.';
  orderList[0] = 200;
  instrumentTable[4] = 255;  // ENV
  std::string file = Saved("two.dat");
  EXPECT_EQ(file.substr(6, 2), "\xC3\x89");  // P = 201
  size_t order = 8 + 512 * 201;
  EXPECT_EQ(file.substr(order, 2), "\xC3\x88");
  EXPECT_EQ(file.substr(order + 2 + 255 + 4, 2), "\xC3\xBF");
}

TEST_F(SongFileTest, HandMadeFilesFollowTheReaderRules) {
  dir.Write("tunes/speed0.dat", EncodeUtf8(BlankSongText(1, 2, 0)));
  EXPECT_EQ(Load("speed0.dat"), u"File Loaded...");
  EXPECT_EQ(ticksPerRow, 5);
  EXPECT_EQ(songLengthRows, 64);
  EXPECT_EQ(songFileName, u"speed0.dat");
  EXPECT_EQ(dialogs.chooseCalls.back(),
            u"Select a File from DATA/SONGS/ to Load!|SongData:dat;All files:*|open|" +
                FromLatin1(songs) + u"/");

  orderList[3] = 4;
  instrumentTable[3] = 7;
  instrumentTable[250] = 3;
  instrumentDescriptions[2] = u"x";
  SetCell(noteTrack[3], 40, u'q');
  dir.Write("tunes/magic", "VTR1");
  EXPECT_EQ(Load("magic"), u"File Loaded...");
  EXPECT_EQ(songLengthRows, 0);
  EXPECT_EQ(ticksPerRow, 5);
  for (int column = 0; column < kColumns; ++column)
    EXPECT_EQ(ColumnString(column), String(8192, ColumnFill(column))) << column;
  EXPECT_EQ(orderList[3], 0);
  EXPECT_EQ(instrumentTable[3], 0);
  EXPECT_EQ(instrumentTable[250], 3);  // beyond the stored entries
  EXPECT_EQ(instrumentDescriptions[2], u"");
}

TEST_F(SongFileTest, SaveThenLoadReproducesEveryStoredField) {
  songLengthRows = 7 * 32;
  ticksPerRow = 16;
  int order[] = {0, 2, 1, 2, 0, 1, 2};
  for (int k = 0; k < 7; ++k) orderList[k] = order[k];
  orderList[255] = 1;
  const String notes = u"ysxdcvgbhnjmq2w3er5t6z7ui9o0p.<+#-";
  for (int column = 0; column < kColumns; ++column)
    for (int cell = 0; cell < 3 * 32; ++cell)
      SetCell(ColumnString(column), cell,
              column < 4 ? notes[(cell + column) % notes.size()]
                         : u"0123456789abcdefABCDEF"[cell % 22]);
  SetCell(noteTrack[1], 3 * 32, u'y');  // pattern 3: named by no order entry, stored all the same
  for (int k = 0; k < kInstrumentTableLength; ++k) instrumentTable[k] = (k * 37) % 256;
  for (int l = 1; l < 32; ++l) instrumentDescriptions[l] = String(l, u'a' + l % 26) + u"é";
  instrumentDescriptions[0] = u"never stored";

  String columns[kColumns];
  for (int column = 0; column < kColumns; ++column) columns[column] = ColumnString(column);
  std::vector<int> table(instrumentTable, instrumentTable + 249);
  std::vector<int> orders(orderList, orderList + 256);
  ASSERT_EQ(SaveSong(u"round.dat"), u"File Saved...");

  InitSongGlobals();
  BuildBlankSong();
  ASSERT_EQ(Load("round.dat"), u"File Loaded...");
  EXPECT_EQ(songLengthRows, 7 * 32);
  EXPECT_EQ(ticksPerRow, 16);
  EXPECT_EQ(std::vector<int>(orderList, orderList + 256), orders);
  EXPECT_EQ(std::vector<int>(instrumentTable, instrumentTable + 249), table);
  for (int column = 0; column < kColumns; ++column) {
    String expected = columns[column].substr(0, 4 * 32) + String(252 * 32, ColumnFill(column));
    EXPECT_EQ(ColumnString(column), expected) << column;
  }
  for (int l = 1; l < 32; ++l) {
    String expected = String(l, u'a' + l % 26) + u"é";
    expected.resize(21, u' ');
    EXPECT_EQ(instrumentDescriptions[l], expected.substr(0, 21)) << l;
  }
}

TEST_F(SongFileTest, TextsShorterOrStrangerThanTheirHeaderStayInBounds) {
  // P = 2 promised, cut ten units into the fourth note column.
  String text = BlankSongText(2, 1, 4).substr(0, 7 + 3 * 64 + 10);
  dir.Write("tunes/short", EncodeUtf8(text));
  ASSERT_EQ(Load("short"), u"File Loaded...");
  EXPECT_EQ(noteTrack[3].size(), 8192u);
  EXPECT_EQ(noteTrack[4].size(), 10u + 254 * 32);
  EXPECT_EQ(volumeTrack[1], String(254 * 32, u'0'));
  SetCell(noteTrack[4], 8191, u'y');
  EXPECT_EQ(noteTrack[4].size(), 10u + 254 * 32);
  EXPECT_EQ(NoteCodeAt(noteTrack[4], 8191), 0);
  EXPECT_EQ(orderList[0], 0);
  // Saving such a song still gives a file whose blocks match its header.
  EXPECT_EQ(Saved("short-again.dat").size(), 1675u);

  // A header promising 65535 patterns and an order entry above 255.
  text = u"VTR1" + Units({1, 4, 0xFFFF}) + String(40, u'y');
  dir.Write("tunes/huge", EncodeUtf8(text));
  ASSERT_EQ(Load("huge"), u"File Loaded...");
  EXPECT_EQ(noteTrack[1], String(40, u'y'));
  EXPECT_EQ(noteTrack[2], u"");
  text = BlankSongText(1, 1, 4);
  text[7 + 512] = 300;
  dir.Write("tunes/order300", EncodeUtf8(text));
  ASSERT_EQ(Load("order300"), u"File Loaded...");
  EXPECT_EQ(orderList[0], 300);
  std::string file = Saved("order300-again.dat");
  EXPECT_EQ(file.size(), 1163u + 512 * 256 + 2);  // P stays 256; both units take two bytes
  ASSERT_EQ(Load("order300-again.dat"), u"File Loaded...");
  EXPECT_EQ(orderList[0], 300);
  EXPECT_EQ(noteTrack[1].size(), 8192u);
}

TEST_F(SongFileTest, StatusTextsOfSavingAndLoading) {
  EXPECT_EQ(SaveSong(u""), u"Enter a Name...");
  EXPECT_TRUE(dialogs.messageCalls.empty());

  dir.Write("tunes/keep", "old");
  dialogs.button = kButtonCancel;
  EXPECT_EQ(SaveSong(u"keep"), u"Save Failed...");
  dialogs.button = kButtonNone;  // box closed
  EXPECT_EQ(SaveSong(u"keep"), u"Save Failed...");
  EXPECT_EQ(TempDir::Read(SongFile("keep")), "old");

  dialogs.button = kButtonOk;
  EXPECT_EQ(SaveSong(u"no/such/folder"), u"Saving Failed!");
  EXPECT_EQ(FilesInSongs(), std::vector<std::string>{"keep"});

  // Every failed load leaves the song and the name as they were, so the
  // next save still writes where the song came from.
  noteTrack[1][0] = u'q';
  songFileName = u"mine.dat";
  dialogs.chosenPath = u"";  // cancelled
  EXPECT_EQ(LoadSong(), u"Loading Failed!");
  dialogs.chosenPath = u"/home/someone/music/a.dat";
  EXPECT_EQ(LoadSong(), u"Loading Failed!");
  dir.Write("tunes/empty.dat", "");
  EXPECT_EQ(Load("empty.dat"), u"Loading Failed!");
  dir.Write("tunes/picture.dat", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  EXPECT_EQ(Load("picture.dat"), u"Loading Failed!");
  dir.Write("tunes/short.dat", "VTR");
  EXPECT_EQ(Load("short.dat"), u"Loading Failed!");
  EXPECT_EQ(noteTrack[1][0], u'q');
  EXPECT_EQ(songFileName, u"mine.dat");

  dir.Write("tunes/sub/x.dat", EncodeUtf8(BlankSongText(1, 9, 4)));
  EXPECT_EQ(Load("sub/x.dat"), u"File Loaded...");
  EXPECT_EQ(songFileName, u"sub/x.dat");
  EXPECT_EQ(songLengthRows, 9 * 32);
}

TEST_F(SongFileTest, EveryFilledPatternIsStoredWhateverTheOrderListNames) {
  // Pattern 5 filled in a single column, the order list naming only pattern 0.
  struct {
    int column;
    char16_t cell;
  } rows[] = {{0, u'q'}, {5, u'8'}, {10, u'F'}, {15, u'3'}};
  for (auto r : rows) {
    InitSongGlobals();
    BuildBlankSong();
    SetCell(ColumnString(r.column), 5 * 32 + 7, r.cell);
    std::string file = Saved("five.dat");
    EXPECT_EQ(file[6], 6) << "P, column " << r.column;
    EXPECT_EQ(file.size(), 1163u + 512 * 6);

    InitSongGlobals();
    BuildBlankSong();
    ASSERT_EQ(Load("five.dat"), u"File Loaded...");
    EXPECT_EQ(ColumnString(r.column)[5 * 32 + 7], r.cell) << "column " << r.column;
    EXPECT_EQ(orderList[0], 0);
  }
}

TEST(StoredPatternCount, TheHighestCellThatIsNotFillOrTheHighestOrderEntry) {
  struct Case {
    const char* what;
    int column, cell, orderEntry, patterns;
  };
  const Case cases[] = {
      {"blank", -1, 0, 0, 1},
      {"first cell of pattern 5", 2, 5 * 32, 0, 6},
      {"last cell of pattern 4", 6, 5 * 32 - 1, 0, 5},
      {"last cell of the column", 15, kColumnLength - 1, 0, 256},
      {"an order entry above the filled pattern", 9, 3 * 32 + 4, 7, 8},
      {"an order entry past the columns", -1, 0, 300, 256},
  };
  for (const Case& c : cases) {
    InitSongGlobals();
    BuildBlankSong();
    if (c.column >= 0) SetCell(ColumnString(c.column), c.cell, c.column < kVoices ? u'q' : u'7');
    orderList[3] = c.orderEntry;
    EXPECT_EQ(StoredPatternCount(), c.patterns) << c.what;
  }
}

TEST_F(SongFileTest, FilesOfEarlierBuildsLoadAndSaveAsBefore) {
  // As the earlier writer made it: P = highest order entry + 1 = 2, a note
  // in pattern 1, nothing past it.
  String text = BlankSongText(2, 2, 4);
  text[7 + 32 + 3] = u'w';
  text[7 + 512 * 2 + 1] = 1;
  dir.Write("tunes/old.dat", EncodeUtf8(text));
  ASSERT_EQ(Load("old.dat"), u"File Loaded...");
  EXPECT_EQ(noteTrack[1][32 + 3], u'w');
  EXPECT_EQ(orderList[1], 1);
  EXPECT_EQ(Saved("again.dat"), EncodeUtf8(text));
}

TEST_F(SongFileTest, TypedNamesGetTheExtensionAndStayInTheSongsFolder) {
  struct {
    const char* typed;
    const char16_t* status;
    const char* file;  // written in the songs folder, or null
  } rows[] = {
      {"mytune", u"File Saved...", "mytune.dat"},
      {"my.tune", u"File Saved...", "my.tune.dat"},
      {"./tune", u"File Saved...", "tune.dat"},
      {"../x.dat", u"Saving Failed!", nullptr},
      {"../pithfont.png", u"Saving Failed!", nullptr},
      {"a/../../x.dat", u"Saving Failed!", nullptr},
      {"/tmp/x.dat", u"Saving Failed!", nullptr},
  };
  for (auto r : rows) {
    dialogs.messageCalls.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveSong(FromLatin1(r.typed)), r.status) << r.typed;
    std::string complaint = testing::internal::GetCapturedStderr();
    if (r.file) {
      EXPECT_TRUE(std::filesystem::exists(SongFile(r.file))) << r.typed;
      EXPECT_EQ(complaint, "");
    } else {
      // No overwrite question; the error message says why.
      ASSERT_EQ(dialogs.messageCalls.size(), 1u) << r.typed;
      EXPECT_EQ(dialogs.messageCalls[0].find(u"KVTR|Cannot save "), 0u) << r.typed;
      EXPECT_EQ(dialogs.lastType, kMessageOk | kMessageError);
      EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << complaint;
      EXPECT_NE(complaint.find("leads out of the songs folder"), std::string::npos) << complaint;
    }
  }
  // Nothing was written anywhere but into the songs folder.
  std::vector<std::string> written;
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file()) written.push_back(entry.path().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{SongFile("my.tune.dat"), SongFile("mytune.dat"),
                                               SongFile("tune.dat")}));
}

// The chooser of F12 lists "*.dat": every name that does not end so gets it.
TEST(WithSongExtension, AddsDatUnlessTheNameEndsInDat) {
  struct {
    const char16_t* name;
    const char16_t* expected;
  } rows[] = {
      {u"mytune", u"mytune.dat"},
      {u"tune.dat", u"tune.dat"},
      {u"my.tune", u"my.tune.dat"},
      {u"tune v1.2", u"tune v1.2.dat"},
      {u"TUNE.DAT", u"TUNE.DAT"},
      {u"tune.Dat", u"tune.Dat"},
      {u".dat", u".dat.dat"},
      {u".x", u".x.dat"},
      {u"x.", u"x.dat"},
      {u"a.b/tune", u"a.b/tune.dat"},
      {u"", u""},
      {u"sub/", u"sub/"},
  };
  for (auto r : rows) EXPECT_EQ(WithSongExtension(r.name), r.expected) << EncodeUtf8(r.name);
}

TEST_F(SongFileTest, TheSongsFolderIsMadeOnFirstUseOrTheSaveFailsWithOneLine) {
  UseSongsFolder(dir.path() + "/new/deeper/tunes");
  EXPECT_EQ(SaveSong(u"first.dat"), u"File Saved...");
  EXPECT_EQ(FilesInSongs(), std::vector<std::string>{"first.dat"});
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/bin")) << "written beside the program";

  // A file where the folder should be: a read-only home or a full disk act alike.
  dir.Write("blocked", "");
  UseSongsFolder(dir.path() + "/blocked/tunes");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SaveSong(u"second.dat"), u"Saving Failed!");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kvtr: cannot save " + dir.path() + "/blocked/tunes/second.dat: cannot create the " +
                "songs folder " + dir.path() + "/blocked/tunes: Not a directory\n");
  dialogs.chosenPath = u"";
  EXPECT_EQ(LoadSong(), u"Loading Failed!");
  EXPECT_EQ(dialogs.chooseCalls.back(),
            u"Select a File from DATA/SONGS/ to Load!|SongData:dat;All files:*|open|" +
                FromLatin1(dir.path()) + u"/blocked/tunes/");
}

// Inside the songs folder everything below it is kept; elsewhere the part
// after the last folder called "songs", else all but the first character.
TEST(SongNameOfPath, KeepsThePartInsideTheSongsFolderOrAfterTheLastSongsFolder) {
  ScopedEnv songs("KVTR_SONGS", "/home/me/tunes");
  struct {
    const char16_t* path;
    const char16_t* name;
  } rows[] = {
      {u"/home/me/tunes/tune.dat", u"tune.dat"},
      {u"/home/me/tunes/sub/songs/x.dat", u"sub/songs/x.dat"},
      {u"/home/me/tunesmore/x.dat", u"home/me/tunesmore/x.dat"},
      {u"/home/me/tunes/", u"home/me/tunes/"},  // the folder itself
      {u"/opt/kv/data/songs/tune.dat", u"tune.dat"},
      {u"/opt/kv/data/songs/a/songs/b.dat", u"b.dat"},
      {u"/opt/kv/data/songs/sub/x.dat", u"sub/x.dat"},
      {u"/opt/kv/data/Songs/x.dat", u"opt/kv/data/Songs/x.dat"},
      {u"/music/mysongs/x.dat", u"x.dat"},
      {u"songs/x", u"x"},
      {u"x", u""},
      {u"", u""},
  };
  for (auto r : rows) EXPECT_EQ(SongNameOfPath(r.path), r.name) << EncodeUtf8(r.path);
}

// A song chosen outside the songs folder is read where it is and saved back
// there while its name is unchanged; a typed name means the songs folder.
TEST_F(SongFileTest, ASongFromOutsideIsReadAndSavedWhereItIs) {
  const std::string outside = dir.Write("music/x.dat", EncodeUtf8(BlankSongText(1, 9, 4)));
  dialogs.chosenPath = FromLatin1(outside);
  EXPECT_EQ(LoadSong(), u"File Loaded...");
  EXPECT_EQ(songFileName, u"x.dat");
  EXPECT_EQ(outsideSongFile, FromLatin1(outside));
  EXPECT_TRUE(SongIsFromOutside());
  noteTrack[1][0] = u'q';
  EXPECT_EQ(SaveSongToOutsideFile(true), u"File Saved...");
  EXPECT_EQ(TempDir::Read(outside)[7], 'q');
  EXPECT_FALSE(std::filesystem::exists(SongFile("x.dat")));
  songFileName = u"y.dat";  // typed
  EXPECT_FALSE(SongIsFromOutside());

  // Inside the songs folder: by name, no outside file.
  dir.Write("tunes/in.dat", EncodeUtf8(BlankSongText(1, 9, 4)));
  EXPECT_EQ(Load("in.dat"), u"File Loaded...");
  EXPECT_EQ(songFileName, u"in.dat");
  EXPECT_TRUE(outsideSongFile.empty());

  // What is no song file is refused with the reason in a message.
  dialogs.messageCalls.clear();
  dialogs.chosenPath = u"/dev/zero";
  EXPECT_EQ(LoadSong(), u"Loading Failed!");
  ASSERT_EQ(dialogs.messageCalls.size(), 1u);
  EXPECT_EQ(dialogs.messageCalls[0], u"KVTR|Cannot load /dev/zero: not a regular file");
  EXPECT_EQ(songFileName, u"in.dat");
}

TEST_F(SongFileTest, SaveFailingPartWayKeepsTheOldFileAndTheSong) {
  noteTrack[2][5] = u'w';
  std::string old = Saved("tune.dat");
  orderList[9] = 255;  // a large song: the stream's own writes fail
  String before = BuildSongText();
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(SaveSong(u"tune.dat"), u"Saving Failed!");
    orderList[9] = 0;  // a small song: only the flush fails
    EXPECT_EQ(SaveSong(u"tune.dat"), u"Saving Failed!");
    orderList[9] = 255;
  }
  EXPECT_EQ(TempDir::Read(SongFile("tune.dat")), old);
  EXPECT_EQ(FilesInSongs(), std::vector<std::string>{"tune.dat"});
  EXPECT_EQ(BuildSongText(), before);
  EXPECT_EQ(SaveSong(u"tune.dat"), u"File Saved...");  // and the next save works
  EXPECT_EQ(TempDir::Read(SongFile("tune.dat")), EncodeUtf8(before));
}

}  // namespace
