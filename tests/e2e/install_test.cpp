// The installed tracker: `cmake --install` into a temporary prefix, the
// prefix moved elsewhere and the program started from there, the tracker and
// the command-line render; the song file type as the desktop sees it; and the
// Debian package that cpack builds from this build folder, read back with
// dpkg-deb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "render/render_test_support.h"
#include "tests/e2e/tracker_session.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char* const kBaseDataFiles[] = {"pithfont.png",  "pith_font.png", "pithfont_umlauts.png",
                                      "button1.png",   "ramp_64.wav",   "ramp_b_64.wav",
                                      "ramp_c_64.wav", "saw_64.wav",    "fx2b.wav",
                                      "tri_64.wav",    "hnoise.wav"};

// The data files and, beside every single-cycle wave, its sound settings'
// band-limited tables.
std::vector<std::string> DataFiles() {
  std::vector<std::string> files(std::begin(kBaseDataFiles), std::end(kBaseDataFiles));
  for (const char* wave : {"ramp_64", "ramp_b_64", "ramp_c_64", "saw_64", "fx2b", "tri_64"}) {
    for (int harmonics : {32, 24, 18, 13, 10, 7, 5, 4, 3, 2, 1})
      files.push_back(wave + (".clean" + std::to_string(harmonics)) + ".wav");
    for (int frames : {64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096})
      files.push_back(wave + (".chip" + std::to_string(frames)) + ".wav");
  }
  return files;
}

// Runs a build tool to its end; its output joins the failure message.
bool RunBuildTool(const std::vector<std::string>& argv, double seconds, std::string* output) {
  ChildProcess tool(argv);
  int status = tool.Wait(seconds);
  *output = tool.out() + tool.err();
  if (status != 0)
    ADD_FAILURE() << argv[0] << " " << argv[1] << " ended with " << status << "\n" << *output;
  return status == 0;
}

std::vector<std::string> Words(const std::string& text, char separator) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; std::getline(in, word, separator);) {
    const size_t first = word.find_first_not_of(" \n");
    if (first != std::string::npos) words.push_back(word.substr(first));
  }
  return words;
}

TEST(E2eInstall, AMovedInstallationFindsItsDataAndDrawsTheScreen) {
  TempDir temp;
  std::string output;
  ASSERT_TRUE(RunBuildTool(
      {KVTR_CMAKE, "--install", KVTR_BUILD_DIR, "--prefix", temp.File("first")}, 60, &output));
  fs::rename(temp.File("first"), temp.File("moved"));
  const std::string program = temp.File("moved/bin/kvtr");
  const std::string data = temp.File("moved/share/kvtr");

  {
    TrackerSession tracker("install");
    tracker.SetProgram(program, temp.path());
    ASSERT_TRUE(tracker.Start());  // the status line drawn in the font
    const uint32_t plus = tracker.screen().At(473 + 24, 372 + 8);
    EXPECT_NE(plus, kPanel) << "the spinner image is not drawn";
  }
  EXPECT_FALSE(fs::exists(temp.File("moved/share/kvtr/songs")));

  // The render reads the installed waveforms: one triangle note sounds.
  render_test::BlankSong(1, 4);
  render_test::SetInstrument(1, 4, 0, 2);
  render_test::PutNote(1, 0, u'y', 3, 8, 1);
  render_test::SaveSongFile(temp.File("note.dat"));
  ChildProcess render({program, "render", temp.File("note.dat"), "-o", temp.File("note.wav")});
  ASSERT_EQ(render.Wait(60), 0) << render.err();
  render_test::AudioFile rendered;
  ASSERT_TRUE(render_test::ReadAudioFile(temp.File("note.wav"), &rendered));
  float peak = 0;
  for (float sample : rendered.samples) peak = std::max(peak, std::abs(sample));
  EXPECT_GT(peak, 0.05f) << "the render is silent";

  // A broken installation says what it lacks and where, and stops.
  fs::remove(data + "/button1.png");
  ChildProcess incomplete({program}, {"ALSOFT_DRIVERS=null"});
  EXPECT_EQ(incomplete.Wait(20), 1);
  EXPECT_EQ(incomplete.err(),
            "kvtr: the data folder " + data + " is incomplete: missing button1.png\n");
  fs::remove(data + "/tri_64.wav");
  ChildProcess silent({program, "render", temp.File("note.dat"), "-o", temp.File("again.wav")});
  EXPECT_EQ(silent.Wait(20), 1);
  EXPECT_EQ(silent.err(), "kvtr: the data folder " + data + " is incomplete: missing tri_64.wav\n");
  EXPECT_FALSE(fs::exists(temp.File("again.wav")));
  fs::remove_all(data);
  ChildProcess missing({program}, {"ALSOFT_DRIVERS=null"});
  EXPECT_EQ(missing.Wait(20), 1);
  EXPECT_EQ(missing.err(), "kvtr: no data folder found: looked in " + temp.File("moved/bin/data") +
                               " and " + data + "\n");
}

// The installed song file type: xdg-mime (through the shared MIME database
// made from the installed share/mime/packages) names it for a song file by
// its "VTR1" magic, whatever the file is called, and the menu entry opens it.
TEST(E2eFileType, SongFilesAreKnownByTheirMagicAndTheMenuEntryOpensThem) {
  TempDir temp;
  std::string output;
  const std::string prefix = temp.File("prefix");
  ASSERT_TRUE(
      RunBuildTool({KVTR_CMAKE, "--install", KVTR_BUILD_DIR, "--prefix", prefix}, 60, &output));
  ASSERT_TRUE(fs::exists(prefix + "/share/mime/packages/kvtr.xml"));
  ASSERT_TRUE(RunBuildTool({"update-mime-database", prefix + "/share/mime"}, 60, &output));

  const std::string example = prefix + "/share/kvtr/examples/chip_loop.dat";
  ASSERT_TRUE(fs::exists(example));
  fs::copy_file(example, temp.File("tune"));  // no name ending at all
  fs::copy_file(example, temp.File("tune.txt"));
  for (const std::string& song : {example, temp.File("tune"), temp.File("tune.txt")}) {
    // The generic desktop: xdg-mime asks the shared MIME database.
    ChildProcess query(
        {"xdg-mime", "query", "filetype", song},
        {"XDG_DATA_DIRS=" + prefix + "/share:/usr/share", "XDG_DATA_HOME=" + temp.File("data-home"),
         "XDG_CURRENT_DESKTOP=", "DESKTOP_SESSION=", "KDE_FULL_SESSION=",
         "GNOME_DESKTOP_SESSION_ID=", "MATE_DESKTOP_SESSION_ID="});
    query.CloseInput();
    EXPECT_EQ(query.Wait(30), 0) << query.err();
    EXPECT_EQ(query.out(), "application/x-kvtr-song\n") << song << "\n" << query.err();
  }

  std::ifstream entry(prefix + "/share/applications/kvtr.desktop");
  std::set<std::string> lines;
  for (std::string line; std::getline(entry, line);) lines.insert(line);
  EXPECT_TRUE(lines.count("Exec=kvtr %f"));
  EXPECT_TRUE(lines.count("MimeType=application/x-kvtr-song;"));
}

TEST(E2ePackage, TheDebListsItsDependenciesAndHoldsTheInstalledFiles) {
  TempDir temp;
  std::string output;
  ASSERT_TRUE(RunBuildTool(
      {KVTR_CPACK, "-G", "DEB", "-B", temp.path(), "--config", KVTR_BUILD_DIR "/CPackConfig.cmake"},
      240, &output));
  std::string deb;
  for (const auto& entry : fs::directory_iterator(temp.path()))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << output;
  EXPECT_EQ(fs::path(deb).filename().string().rfind("kvtr_", 0), 0u) << deb;

  // Depends: package names without their versions.
  ToolResult depends = RunTool({"dpkg-deb", "-f", deb, "Depends"});
  ASSERT_EQ(depends.status, 0);
  std::set<std::string> packages;
  for (const std::string& entry : Words(depends.output, ','))
    packages.insert(entry.substr(0, entry.find_first_of(" (\n")));
  for (const char* needed : {"zenity", "libglfw3", "libopenal1", "libopengl0", "libsndfile1",
                             "libc6", "libstdc++6", "libspeechd2"})
    EXPECT_TRUE(packages.count(needed)) << needed << " missing from: " << depends.output;
  ToolResult recommends = RunTool({"dpkg-deb", "-f", deb, "Recommends"});
  EXPECT_EQ(recommends.output, "speech-dispatcher, espeak-ng\n");

  // Contents: mode and path of every file.
  ToolResult contents = RunTool({"dpkg-deb", "-c", deb});
  ASSERT_EQ(contents.status, 0);
  std::map<std::string, std::string> modes;
  for (const std::string& line : Words(contents.output, '\n')) {
    const std::vector<std::string> fields = Words(line, ' ');
    if (fields.size() >= 6) modes[fields.back()] = fields.front();
  }
  std::vector<std::pair<std::string, std::string>> expected = {
      {"./usr/bin/kvtr", "-rwxr-xr-x"},
      {"./usr/share/applications/kvtr.desktop", "-rw-r--r--"},
      {"./usr/share/icons/hicolor/48x48/apps/kvtr.png", "-rw-r--r--"},
      {"./usr/share/man/man1/kvtr.1.gz", "-rw-r--r--"},
      {"./usr/share/doc/kvtr/README.md", "-rw-r--r--"},
      {"./usr/share/mime/packages/kvtr.xml", "-rw-r--r--"},
      {"./usr/share/kvtr/examples/chip_loop.dat", "-rw-r--r--"},
      {"./usr/share/kvtr/examples/slow_glide.dat", "-rw-r--r--"},
      {"./usr/share/kvtr/examples/instrument_tour.dat", "-rw-r--r--"},
  };
  for (const std::string& file : DataFiles())
    expected.push_back({"./usr/share/kvtr/" + file, "-rw-r--r--"});
  for (const auto& [path, mode] : expected) EXPECT_EQ(modes[path], mode) << path;
  for (const auto& [path, mode] : modes)
    EXPECT_EQ(path.find("songs"), std::string::npos) << "songs in the package: " << path;

  // The menu entry is valid and names the program and icon it ships with.
  ASSERT_EQ(RunTool({"dpkg-deb", "-x", deb, temp.File("root")}).status, 0);
  const std::string desktop = temp.File("root/usr/share/applications/kvtr.desktop");
  ToolResult valid = RunTool({"desktop-file-validate", desktop});
  EXPECT_EQ(valid.status, 0) << valid.output;
  std::ifstream entry(desktop);
  std::set<std::string> lines;
  for (std::string line; std::getline(entry, line);) lines.insert(line);
  EXPECT_TRUE(lines.count("Exec=kvtr %f"));
  EXPECT_TRUE(lines.count("MimeType=application/x-kvtr-song;"));
  EXPECT_TRUE(lines.count("Icon=kvtr"));
}

}  // namespace
