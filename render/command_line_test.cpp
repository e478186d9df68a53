// kvtr render run as the real program, with no display and no sound
// device: the files it writes read back with libsndfile, and every kind of
// bad input refused with its exit status and message and no file left.
#include "render/command_line.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "render/kvtr_run_test_support.h"
#include "render/render_test_support.h"
#include "render/song_renderer.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace render_test;
namespace fs = std::filesystem;

namespace {

// Names without their folder, sorted because a directory is listed in no fixed order. Temporary
// files with a leading dot are included, so an empty result means that nothing at all was left.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Four notes of voice 1 on rows 0, 4, 8 and 12, a triangle fading out in 20
// ticks, each from silence; a pattern end on row 15 makes one pass 16 rows
// of 6 ticks.
struct FourNotes {
  static constexpr int kSpeed = 6;
  static constexpr int kTicks = 16 * kSpeed;
  struct Note {
    int row;
    char16_t key;
    int octave;
    int name;  // 12 x octave + key index, "C-3" = 36
  };
  // The name follows from octave and key: u'c' in octave 3 is 12 x 3 + 4 = 40. The key u'q' counts
  // as index 12, the C above, so it gives 48 though its octave is also 3.
  static constexpr Note kNotes[] = {
      {0, u'y', 3, 36}, {4, u'c', 3, 40}, {8, u'b', 3, 43}, {12, u'q', 3, 48}};

  // Builds the song in memory only; kvtr runs as a separate process and sees it only after
  // SaveSong. BlankSong comes first because it replaces what was there.
  static void Build() {
    BlankSong(1, kSpeed);
    SetInstrument(1, 4, 0, 2);
    for (const Note& note : kNotes) PutNote(1, note.row, note.key, note.octave, 8, 1);
    // Rows count from 0, so a mark on row 15 closes a pass of 16 rows, three rows after the last
    // note.
    SetCell(noteTrack[2], 15, u'-');
  }
};

// Gives each test a folder for songs and another for output. Keeping them apart lets a test demand
// that the output folder be empty while its song files still exist.
class CommandLine : public ::testing::Test {
 protected:
  // The song in memory as song.dat in a folder of its own.
  std::string SaveSong() {
    const std::string path = songs.File("song.dat");
    SaveSongFile(path);
    return path;
  }
  // Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failed read
  // the test goes on with whatever the file object holds.
  AudioFile Read(const std::string& path) {
    AudioFile file;
    EXPECT_TRUE(ReadAudioFile(path, &file)) << path;
    return file;
  }

  TempDir songs, out;
};

TEST_F(CommandLine, RendersTheSongTickExactly) {
  FourNotes::Build();
  const Outcome run = Kvtr({"render", SaveSong(), "-o", out.File("song.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "quiet when standard error is no terminal";
  const AudioFile file = Read(out.File("song.wav"));
  EXPECT_EQ(file.rate, 44100);
  EXPECT_EQ(file.channels, 1);
  EXPECT_EQ(file.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // 96 ticks of 864 or 865 frames, by the carried fraction: 83011.76...
  EXPECT_EQ(file.samples.size(), 83011u);
  // The literal above pins the length independently; this line then shows that the helper agrees,
  // before it is used to place the notes below.
  EXPECT_EQ(static_cast<int64_t>(file.samples.size()), FramesBeforeTick(FourNotes::kTicks, 44100));

  for (const FourNotes::Note& note : FourNotes::kNotes) {
    // Row 4 starts at tick 24, and 24 x 44100 / 51 = 20752.9, so its note is expected at frame
    // 20752.
    const size_t tick = static_cast<size_t>(FramesBeforeTick(note.row * FourNotes::kSpeed, 44100));
    // Silence up to the note, then its first sample within one frame of its tick.
    const size_t onset = FirstSound(file.samples, tick >= 40 ? tick - 40 : 0);
    EXPECT_LE(onset, tick + 1) << "row " << note.row;
    // Written as onset + 1 and not as tick - 1, which would wrap for the note at tick 0.
    EXPECT_GE(onset + 1, tick) << "row " << note.row;
    // Its pitch over the 15 ticks it clearly sounds.
    const size_t end =
        static_cast<size_t>(FramesBeforeTick(note.row * FourNotes::kSpeed + 15, 44100));
    const double hz = FrequencyHz(file.samples, onset, end, file.rate);
    // Half a percent is about 0.65 Hz at C-3, while a semitone is about 6 percent, so a
    // neighbouring note cannot pass.
    EXPECT_NEAR(hz, NoteHz(note.name), NoteHz(note.name) * 0.005) << "row " << note.row;
  }
  // Ties NoteHz to a known pitch; otherwise the comparison above would rest on the helper alone.
  EXPECT_NEAR(NoteHz(36), 130.81, 0.01) << "C-3";
}

TEST_F(CommandLine, LoopsFadeAndStems) {
  // A held note on a song of 17 rows of 4 ticks: 68 ticks, a whole number
  // of frames (68 x 44100 / 51 = 58800), so two passes are exactly twice one.
  BlankSong(1, 4);
  SetInstrument(1, 1, 30, 255);
  PutNote(1, 0, u'y', 2, 0xf, 1);
  PutNote(3, 3, u'b', 2, 6, 1);
  // Row 16 is the seventeenth row, which gives the 17 x 4 = 68 ticks of one pass.
  SetCell(noteTrack[4], 16, u'-');
  const std::string song = SaveSong();

  ASSERT_EQ(Kvtr({"render", song, "-o", out.File("one.wav")}).status, 0);
  ASSERT_EQ(Kvtr({"render", song, "-o", out.File("two.wav"), "--loops", "2"}).status, 0);
  const size_t one = Read(out.File("one.wav")).samples.size();
  EXPECT_EQ(one, 58800u);
  EXPECT_EQ(Read(out.File("two.wav")).samples.size(), 2 * one);

  // --fade 1.5: 77 more ticks, fading to nothing.
  ASSERT_EQ(Kvtr({"render", song, "-o", out.File("fade.wav"), "--fade=1.5"}).status, 0);
  const std::vector<float> faded = Read(out.File("fade.wav")).samples;
  // 1.5 s at 51 ticks a second is 76.5 ticks, rounded up to 77. With the pass that makes 145
  // ticks, or 125382 frames.
  ASSERT_EQ(static_cast<int64_t>(faded.size()), FramesBeforeTick(68 + 77, 44100));
  EXPECT_EQ(faded.back(), 0.0f);
  // Against the same stretch of the song played on without a fade (the
  // pulse's drifting width makes its loudness sway by itself).
  ASSERT_EQ(Kvtr({"render", song, "-o", out.File("three.wav"), "--loops", "3"}).status, 0);
  const std::vector<float> unfaded = Read(out.File("three.wav")).samples;
  // Three passes are 176400 frames and cover the 125382 of the faded file; two passes, 117600,
  // would be too short for the comparisons below.
  ASSERT_GE(unfaded.size(), faded.size());
  const auto stretch = [](const std::vector<float>& x, size_t from, size_t count) {
    return Rms(std::vector<float>(x.begin() + from, x.begin() + from + count));
  };
  // The last tenth of a second before the fade begins. Its level is checked first, since equal
  // silence in both files would prove nothing.
  const double held = stretch(faded, one - 4410, 4410);
  EXPECT_GT(held, 0.05);
  // Compared exactly: the fade must leave the song untouched right up to the end of the last pass.
  EXPECT_EQ(stretch(faded, one - 4410, 4410), stretch(unfaded, one - 4410, 4410));
  const double fadeFrames = static_cast<double>(faded.size() - one);
  // The window's middle lies 29000 + 2205 = 31205 frames into a fade of 66582, so a straight fade
  // leaves 1 - 0.469 = 0.531 of the level there.
  EXPECT_NEAR(stretch(faded, one + 29000, 4410) / stretch(unfaded, one + 29000, 4410),
              1.0 - (29000 + 2205) / fadeFrames, 0.02)
      << "halfway down";
  // The last 441 frames are 10 ms, where a straight fade is below one percent of full level.
  EXPECT_LT(stretch(faded, faded.size() - 441, 441), held * 0.02) << "silent at the end";

  // --stems: the mix and one file per voice, which add up to the mix.
  const Outcome run = Kvtr({"render", song, "-o", out.File("mix.wav"), "--stems"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<float> mix = Read(out.File("mix.wav")).samples;
  std::vector<float> sum(mix.size());
  for (int v = 1; v <= kVoices; ++v) {
    const std::vector<float> stem =
        Read(out.File("mix-voice" + std::to_string(v) + ".wav")).samples;
    ASSERT_EQ(stem.size(), mix.size());
    // Adds the voices sample by sample, which needs the equal lengths asserted just above.
    for (size_t i = 0; i < mix.size(); ++i) sum[i] += stem[i];
  }
  float worst = 0;
  for (size_t i = 0; i < mix.size(); ++i) worst = std::max(worst, std::fabs(sum[i] - mix[i]));
  // Each file is off by at most half a 16-bit step, and four stems plus the mix make 2.5 steps, so
  // 3 leaves a little room.
  EXPECT_LE(worst, 3.0f / 32768) << "within the rounding of five 16-bit files";
  // Without this, a silent mix and silent stems would pass the comparison.
  EXPECT_GT(Peak(mix), 0.2f);
}

TEST_F(CommandLine, EveryFormatReadsBackAtItsRate) {
  FourNotes::Build();
  const std::string song = SaveSong();
  struct Case {
    const char* name;
    int rate;
    int format;
    bool lossless;
  };
  // The WAV cases use the lowest and highest rate the command accepts, and "b.WAV" shows that the
  // case of the ending does not matter.
  const Case cases[] = {
      {"a.wav", 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"b.WAV", 192000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"c.flac", 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"d.ogg", 22050, SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
      {"e.ogg", 96000, SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
      {"f.mp3", 44100, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
      {"g.mp3", 32000, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
  };
  for (const Case& c : cases) {
    const std::string rate = std::to_string(c.rate);
    const Outcome run = Kvtr({"render", song, "-o", out.File(c.name), "--rate", rate});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    // The same song as a 16-bit WAV at the same rate serves as reference. It is named after the
    // rate, so it cannot overwrite the file under test.
    ASSERT_EQ(Kvtr({"render", song, "-o", out.File(rate + ".wav"), "--rate", rate}).status, 0);
    const AudioFile file = Read(out.File(c.name));
    const std::vector<float> reference = Read(out.File(rate + ".wav")).samples;
    EXPECT_EQ(file.rate, c.rate) << c.name;
    EXPECT_EQ(file.channels, 1) << c.name;
    EXPECT_EQ(file.format, c.format) << c.name;
    EXPECT_EQ(static_cast<int64_t>(reference.size()), FramesBeforeTick(FourNotes::kTicks, c.rate));
    if (c.lossless) {
      // The same 16-bit samples, give or take the encoders' rounding.
      ASSERT_EQ(file.samples.size(), reference.size()) << c.name;
      float worst = 0;
      for (size_t i = 0; i < reference.size(); ++i)
        worst = std::max(worst, std::fabs(file.samples[i] - reference[i]));
      EXPECT_LE(worst, 1.0f / 32768) << c.name;
    } else {
      // An encoder may pad the end; the music is all there and as loud.
      EXPECT_GE(file.samples.size(), reference.size()) << c.name;
      // Allows 2304 extra samples, about 52 ms at 44100 Hz.
      EXPECT_LE(file.samples.size(), reference.size() + 2 * 1152) << c.name;
      // Lossy samples differ one by one, so only the overall level is compared, within 10 percent.
      EXPECT_NEAR(Rms(file.samples), Rms(reference), Rms(reference) * 0.1) << c.name;
    }
  }
}

TEST_F(CommandLine, RefusesBadInputAndLeavesNoFile) {
  FourNotes::Build();
  const std::string song = SaveSong();
  const std::string damaged = songs.Write("picture.dat", "\x89PNG\r\n\x1a\n not a song at all");
  // Taken from the song in memory, so it must come before BlankSong below replaces that song. The
  // good song is already on disk by then.
  const std::string text = EncodeUtf8(BuildSongText());
  const std::string cutOff = songs.Write("cut.dat", text.substr(0, text.size() - 300));
  BlankSong(0, 4);
  const std::string empty = songs.File("empty.dat");
  SaveSongFile(empty);
  const std::string wav = out.File("out.wav");

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string message;
    // A command put before kvtr. Only the full-disk case uses it: its limit of 30000 bytes lies
    // far below the song's 83011 samples of 2 bytes each, so the write fails midway.
    std::vector<std::string> prefix = {};
  };
  // Status 1 marks failures met while loading or writing, status 2 arguments refused before the
  // song is opened. The messages are fragments, searched for anywhere in standard error.
  const std::vector<Case> cases = {
      {"missing song",
       {"render", songs.File("none.dat"), "-o", wav},
       1,
       "none.dat: No such file or directory"},
      {"a folder as song", {"render", songs.path(), "-o", wav}, 1, "not a regular file"},
      {"a device as song", {"render", "/dev/zero", "-o", wav}, 1, "/dev/zero: not a regular file"},
      {"not a song file", {"render", damaged, "-o", wav}, 1, "picture.dat: not a song file"},
      {"a cut-off song file", {"render", cutOff, "-o", wav}, 1, "cut.dat: damaged song file"},
      {"an empty song", {"render", empty, "-o", wav}, 1, "empty.dat: the song is empty"},
      {"no such output folder",
       {"render", song, "-o", out.File("no/out.wav")},
       1,
       "no/out.wav: No such file or directory"},
      {"a full disk",
       {"render", song, "-o", wav},
       1,
       "out.wav: File too large",
       {"prlimit", "--fsize=30000", "--"}},
      {"a rate the MP3 encoder refuses",
       {"render", song, "-o", out.File("x.mp3"), "--rate", "96000"},
       1,
       "x.mp3: "},
      {"unknown option", {"render", song, "-o", wav, "--louder"}, 2, "unknown option '--louder'"},
      {"unknown top-level option", {"--louder"}, 2, "unknown option '--louder'"},
      {"two songs for the tracker", {"a.dat", "b.dat"}, 2, "Usage:"},
      {"unknown ending", {"render", song, "-o", out.File("out.aiff")}, 2, "unknown file ending"},
      {"no output", {"render", song}, 2, "needs an output file"},
      {"no song", {"render", "-o", wav}, 2, "needs a song file"},
      {"two songs", {"render", song, song, "-o", wav}, 2, "one song file"},
      {"-o without a value", {"render", song, "-o"}, 2, "needs a value"},
      {"0 loops", {"render", song, "-o", wav, "--loops", "0"}, 2, "--loops takes"},
      {"100 loops", {"render", song, "-o", wav, "--loops", "100"}, 2, "--loops takes"},
      {"loops not a number", {"render", song, "-o", wav, "--loops=2x"}, 2, "--loops takes"},
      {"a fade above 60 s", {"render", song, "-o", wav, "--fade", "60.5"}, 2, "--fade takes"},
      {"a negative fade", {"render", song, "-o", wav, "--fade", "-1"}, 2, "--fade takes"},
      {"a rate below 8000", {"render", song, "-o", wav, "--rate", "7999"}, 2, "--rate takes"},
      {"a rate above 192000", {"render", song, "-o", wav, "--rate", "192001"}, 2, "--rate takes"},
      {"8 bits", {"render", song, "-o", wav, "--bits", "8"}, 2, "--bits takes"},
      {"32 bits not float", {"render", song, "-o", wav, "--bits=32"}, 2, "--bits takes"},
      {"--bits without a value", {"render", song, "-o", wav, "--bits"}, 2, "needs a value"},
      {"float FLAC",
       {"render", song, "-o", out.File("x.flac"), "--bits", "32f"},
       2,
       "32-bit float samples need a .wav file"},
      {"24-bit Ogg",
       {"render", song, "-o", out.File("x.ogg"), "--bits", "24"},
       2,
       "24-bit samples need a .wav or .flac file"},
      {"a target above 0 LUFS",
       {"render", song, "-o", wav, "--normalize=1"},
       2,
       "--normalize takes"},
      {"a target below -60 LUFS",
       {"render", song, "-o", wav, "--normalize=-61"},
       2,
       "--normalize takes"},
      {"a target not a number",
       {"render", song, "-o", wav, "--normalize=loud"},
       2,
       "--normalize takes"},
      {"a loop in MP3",
       {"render", song, "-o", out.File("x.mp3"), "--game-loop"},
       2,
       "a game loop needs a .wav, .flac or .ogg file"},
      {"a loop that fades",
       {"render", song, "-o", wav, "--game-loop", "--fade", "2"},
       2,
       "exclude each other"},
  };
  for (const Case& c : cases) {
    const Outcome run = Kvtr(c.arguments, c.prefix);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    // Found at position 0, so nothing may be printed before the program's own message.
    EXPECT_EQ(run.err.find("kvtr: "), 0u) << c.what << ": " << run.err;
    if (c.status == 1) {
      // A failure is a single line, while bad usage is followed by the usage text, checked in the
      // other branch.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    } else {
      EXPECT_NE(run.err.find("Usage: kvtr"), std::string::npos) << c.what << ": " << run.err;
    }
    EXPECT_EQ(run.out, "") << c.what;
    // Looked at after every case and not just once, so the label names the first case that left a
    // file behind.
    EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>()) << c.what;
  }
}

TEST_F(CommandLine, AnInterruptedRenderLeavesNoFile) {
  // A long, slow song, rendered 99 times over with stems, keeps the child busy long enough for the
  // signal to arrive midway.
  BlankSong(99, 16);
  SetInstrument(1, 7, 0, 255);
  PutNote(1, 0, u'y', 2, 8, 1);
  const std::string song = SaveSong();
  // Started directly and not through Kvtr, because the test needs the process id while the render
  // is still running.
  ChildProcess child(
      {KVTR_BINARY, "render", song, "-o", out.File("long.wav"), "--loops", "99", "--stems"});
  child.CloseInput();
  // Wait until the render has begun writing its temporary file.
  for (int i = 0; i < 200 && FilesIn(out.path()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // RunRender installs its handlers before it starts the export, so a file in the folder shows
  // that SIGINT will be caught. A signal sent earlier could end the process in the default way,
  // with another status.
  ASSERT_FALSE(FilesIn(out.path()).empty()) << "no temporary file appeared";
  kill(child.pid(), SIGINT);
  EXPECT_EQ(child.Wait(30.0), 128 + SIGINT);
  EXPECT_NE(child.err().find("interrupted"), std::string::npos) << child.err();
  // With --stems this covers the files of the single voices as well as the mix.
  EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>());
}

TEST_F(CommandLine, HelpAndVersion) {
  const Outcome help = Kvtr({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text :
       {"kvtr render SONG -o OUT", "--loops N", "--fade SECONDS", "--stems", "--rate HZ",
        "--no-limiter", ".mp3", "--bits", "--normalize", "--game-loop"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  const Outcome version = Kvtr({"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the start is checked, since the version itself depends on the build.
  EXPECT_EQ(version.out.rfind("kvtr ", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");
}

}  // namespace

// Calls RunCommandLine within the test process: for these arguments it only returns its decision
// and starts nothing.
TEST(TrackerCommandLine, SpeechOptionStandsBeforeOrAfterTheSong) {
  struct Case {
    std::vector<std::string> args;
    bool speech;
    std::string song;
  };
  const Case cases[] = {
      {{}, false, ""},
      {{"--speech"}, true, ""},
      {{"--speech", "tune.dat"}, true, "tune.dat"},
      {{"tune.dat", "--speech"}, true, "tune.dat"},
      {{"tune.dat"}, false, "tune.dat"},
  };
  for (const Case& c : cases) {
    // The leading :: picks the program's struct; the plain name would also match the test fixture
    // of the same name above.
    const ::CommandLine line = RunCommandLine(c.args);
    EXPECT_TRUE(line.runTracker);
    EXPECT_EQ(line.speech, c.speech) << c.args.size();
    EXPECT_EQ(line.songPath, c.song);
  }
  // Once --speech is taken out two songs remain, which is a usage error, so the tracker must not
  // start.
  EXPECT_FALSE(RunCommandLine({"--speech", "a.dat", "b.dat"}).runTracker);
}
