// kvtr render's export options run as the real program: sample formats,
// loudness normalisation (checked with libebur128 here too) and game loops
// read back sample for sample, with their loop tags and chunk parsed from
// the files.
#include <FLAC/metadata.h>
#include <ebur128.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "audio/tick_frames.h"
#include "render/kvtr_run_test_support.h"
#include "render/render_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace render_test;

namespace {

// A failed read is recorded but does not stop the test, so callers that index into the result
// assert its size first.
std::vector<float> Samples(const std::string& path) {
  AudioFile file;
  EXPECT_TRUE(ReadAudioFile(path, &file)) << path;
  return file.samples;
}

struct Loudness {
  double lufs = 0, truePeakDbtp = 0;
};

// Measured as a mono file is heard: one channel, not dual mono.
Loudness Measure(const std::vector<float>& x, int rate) {
  ebur128_state* state =
      ebur128_init(1, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  // The count is in frames, which equals the number of samples only because there is one channel.
  ebur128_add_frames_float(state, x.data(), x.size());
  Loudness l;
  double peak = 0;
  ebur128_loudness_global(state, &l.lufs);
  ebur128_true_peak(state, 0, &peak);
  // libebur128 gives the peak as a linear amplitude: 1.0 becomes 0 dBTP, 0.5 about -6.
  l.truePeakDbtp = 20 * std::log10(peak);
  ebur128_destroy(&state);
  return l;
}

// Reads from the highest byte down, so 01 02 00 00 gives 513. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended into the result. The caller makes sure that four
// bytes are there.
uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

// `type` and `playCount` start at 99 because 0 is the value the tests expect of them; a file
// without the chunk then cannot pass by its defaults.
struct SmplLoop {
  int chunks = 0;
  uint32_t loops = 0, type = 99, start = 0, end = 0, playCount = 99;
};

// The `smpl` chunks of a RIFF WAVE file and the first loop of the last.
SmplLoop ReadSmpl(const std::string& path) {
  const std::string s = TempDir::Read(path);
  SmplLoop smpl;
  // The chunks begin after the 12 bytes of "RIFF", the file size and "WAVE"; each has an 8-byte
  // header of name and body size.
  for (size_t at = 12; at + 8 <= s.size();) {
    const uint32_t size = Le32(s, at + 4);
    // The fixed part of a `smpl` body is 36 bytes and each loop record 24, so a smaller chunk
    // holds no loop to read and is not counted.
    if (s.compare(at, 4, "smpl") == 0 && size >= 36 + 24) {
      ++smpl.chunks;
      smpl.loops = Le32(s, at + 8 + 28);
      // The first loop record starts 36 bytes into the body; its first four bytes, the loop's
      // identifier, are skipped.
      smpl.type = Le32(s, at + 8 + 36 + 4);
      smpl.start = Le32(s, at + 8 + 36 + 8);
      smpl.end = Le32(s, at + 8 + 36 + 12);
      smpl.playCount = Le32(s, at + 8 + 36 + 20);
    }
    // RIFF pads a chunk of odd size with one byte that its size leaves out: a body of 61 bytes
    // moves on by 70.
    at += 8 + size + (size & 1);
  }
  return smpl;
}

// A file that cannot be read gives an empty map, which the callers' comparisons then report as a
// missing tag. Of two tags with the same name the later one wins.
std::map<std::string, std::string> FlacTags(const std::string& path) {
  std::map<std::string, std::string> tags;
  FLAC__StreamMetadata* block = nullptr;
  if (!FLAC__metadata_get_tags(path.c_str(), &block)) return tags;
  for (FLAC__uint32 i = 0; i < block->data.vorbis_comment.num_comments; ++i) {
    const auto& entry = block->data.vorbis_comment.comments[i];
    const std::string text(reinterpret_cast<const char*>(entry.entry), entry.length);
    // Splits at the first '=', so a value may itself contain one. An entry without any lands whole
    // in both key and value, since npos + 1 wraps to 0.
    tags[text.substr(0, text.find('='))] = text.substr(text.find('=') + 1);
  }
  // libFLAC hands the block over to the caller, so it is freed here once the entries have been
  // copied into strings.
  FLAC__metadata_object_delete(block);
  return tags;
}

// Feeds the whole file to libogg at once and decodes just the three header packets that open a
// Vorbis stream; the tags are in the second, but libvorbis takes the headers in order.
std::map<std::string, std::string> OggTags(const std::string& path) {
  std::map<std::string, std::string> tags;
  const std::string bytes = TempDir::Read(path);
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  ogg_stream_state stream;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  ogg_page page;
  ogg_packet packet;
  int headers = 0;
  bool started = false;
  while (headers < 3 && ogg_sync_pageout(&sync, &page) == 1) {
    // The stream needs the serial number of the file's first page, because libogg refuses pages
    // with a different one. `started` also tells the cleanup whether there is a stream to clear.
    if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
    started = true;
    ogg_stream_pagein(&stream, &page);
    while (headers < 3 && ogg_stream_packetout(&stream, &packet) == 1) {
      if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0) break;
      ++headers;
    }
  }
  // Tags count only when all three headers were read, so a damaged or cut file gives an empty map.
  for (int i = 0; headers == 3 && i < comment.comments; ++i) {
    const std::string text(comment.user_comments[i],
                           static_cast<size_t>(comment.comment_lengths[i]));
    tags[text.substr(0, text.find('='))] = text.substr(text.find('=') + 1);
  }
  if (started) ogg_stream_clear(&stream);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  ogg_sync_clear(&sync);
  return tags;
}

// Songs and rendered files go to separate directories, so the two cannot overwrite each other.
class RenderOptions : public ::testing::Test {
 protected:
  // Saves the song now in memory, so a test builds it first, and saves it before building the next
  // one over it.
  std::string SaveSong(const std::string& name) {
    const std::string path = songs.File(name);
    SaveSongFile(path);
    return path;
  }
  TempDir songs, out;
};

// Notes on three voices over one pass of 17 rows of 4 ticks (68 ticks,
// 58 800 frames: a whole number, so every pass is as long), at volume
// `volume`. Voice 2's last note is long and rings on into the next pass.
void LoopSong(int volume) {
  BlankSong(1, 4);
  SetInstrument(1, 1, 30, 3);  // pulse with a moving width
  SetInstrument(2, 4, 0, 40);  // triangle with a long fade
  SetInstrument(3, 5, 0, 2);   // short ramp
  PutNote(1, 0, u'y', 3, volume, 1);
  PutNote(1, 8, u'c', 3, volume, 1);
  PutNote(2, 14, u'b', 2, volume, 2);
  PutNote(3, 4, u'q', 3, volume, 3);
  PutNote(3, 12, u'w', 3, volume, 3);
  // Counted from 0, row 16 is the seventeenth and last row of the pass.
  SetCell(noteTrack[4], 16, u'-');
}
// At 51 ticks a second and 44100 Hz, 68 ticks are 68 * 44100 / 51 = 58800 frames exactly.
constexpr size_t kPassFrames = 58800;

TEST_F(RenderOptions, BitsSetTheSampleFormat) {
  LoopSong(8);
  const std::string song = SaveSong("song.dat");
  // The float file is the reference because its samples are not rounded to an integer step.
  ASSERT_EQ(Kvtr({"render", song, "-o", out.File("ref.wav"), "--bits", "32f"}).status, 0);
  const std::vector<float> exact = Samples(out.File("ref.wav"));
  ASSERT_EQ(exact.size(), kPassFrames);
  const struct {
    const char* name;
    const char* bits;
    int format;
    float step;
  } cases[] = {
      {"a.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0f / 32768},
      {"b.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0f / 8388608},
      {"c.wav", "32f", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f},
      {"d.flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0f / 32768},
      {"e.flac", "24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0f / 8388608},
  };
  for (const auto& c : cases) {
    const Outcome run = Kvtr({"render", song, "-o", out.File(c.name), "--bits", c.bits});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    AudioFile file;
    ASSERT_TRUE(ReadAudioFile(out.File(c.name), &file));
    EXPECT_EQ(file.format, c.format) << c.name;
    ASSERT_EQ(file.samples.size(), exact.size()) << c.name;
    float worst = 0;
    for (size_t i = 0; i < exact.size(); ++i)
      worst = std::max(worst, std::fabs(file.samples[i] - exact[i]));
    // For "32f" the step is 0, so a second float render has to match the reference exactly.
    EXPECT_LE(worst, c.step) << c.name << ": within one step of its format";
  }
}

// Covers a gain up and a gain down, and the three ways to write the option: bare for the default
// of -14, with the target as the next argument, and joined with '='.
TEST_F(RenderOptions, NormalizeBringsQuietAndLoudSongsToTheTarget) {
  LoopSong(2);
  const std::string quiet = SaveSong("quiet.dat");
  // Four voices held at the loudest digit: a song as loud as it gets.
  LoopSong(0xf);
  SetInstrument(4, 3, 0, 1);
  // Adds to the song LoopSong has just built, so the notes of its other rows are still there.
  for (int v = 1; v <= 4; ++v) PutNote(v, 1, u'y', 2 + v % 2, 0xf, 4);
  const std::string loud = SaveSong("loud.dat");
  struct Case {
    std::string song, file;
    std::vector<std::string> extra;
    double target;
  };
  const Case cases[] = {
      {quiet, "quiet.wav", {"--normalize"}, -14},
      {loud, "loud.flac", {"--normalize"}, -14},
      {loud, "loud24.wav", {"--normalize", "-23", "--bits", "24"}, -23},
      {quiet, "quiet16.wav", {"--normalize=-16"}, -16},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"render", c.song, "-o", out.File(c.file), "--loops", "3"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const Outcome run = Kvtr(arguments);
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
    EXPECT_NE(run.out.find("gain "), std::string::npos) << c.file << ": " << run.out;
    // Measured on the written file rather than taken from what the program prints, so an error in
    // applying the gain shows up too.
    const Loudness l = Measure(Samples(out.File(c.file)), 44100);
    EXPECT_NEAR(l.lufs, c.target, 0.5) << c.file;
    EXPECT_LE(l.truePeakDbtp, -1.0) << c.file;
  }
  // The quiet song goes up, the loud one down to a quieter target.
  EXPECT_NE(Kvtr({"render", quiet, "-o", out.File("q.wav"), "--normalize"}).out.find("gain +"),
            std::string::npos);
  EXPECT_NE(
      Kvtr({"render", loud, "-o", out.File("l.wav"), "--normalize", "-23"}).out.find("gain -"),
      std::string::npos);
}

// Holds only if the mix and the stems get the same gain at each frame; a stem normalised by its
// own loudness would break the sum.
TEST_F(RenderOptions, NormalizedStemsStillAddUpToTheMix) {
  LoopSong(2);
  const std::string song = SaveSong("song.dat");
  const Outcome run =
      Kvtr({"render", song, "-o", out.File("mix.wav"), "--normalize", "--stems", "--bits", "32f"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<float> mix = Samples(out.File("mix.wav"));
  std::vector<float> sum(mix.size());
  for (int v = 1; v <= kVoices; ++v) {
    const std::vector<float> stem = Samples(out.File("mix-voice" + std::to_string(v) + ".wav"));
    ASSERT_EQ(stem.size(), mix.size());
    for (size_t i = 0; i < mix.size(); ++i) sum[i] += stem[i];
  }
  float worst = 0;
  for (size_t i = 0; i < mix.size(); ++i) worst = std::max(worst, std::fabs(sum[i] - mix[i]));
  // Float files are needed for a bound this tight: one 16-bit step is about 3e-5, three times as
  // much.
  EXPECT_LE(worst, 1e-5f);
  EXPECT_NEAR(Measure(mix, 44100).lufs, -14, 0.5);
}

// The game loop file, played twice end to end, is what a looping song
// sounds like after its first pass: the second and third passes of a
// three-pass render, sample for sample, tails of each pass in the next.
TEST_F(RenderOptions, AGameLoopPlaysOnSeamlessly) {
  LoopSong(8);
  const std::string song = SaveSong("song.dat");
  ASSERT_EQ(
      Kvtr({"render", song, "-o", out.File("three.wav"), "--loops", "3", "--bits", "32f"}).status,
      0);
  const std::vector<float> three = Samples(out.File("three.wav"));
  ASSERT_EQ(three.size(), 3 * kPassFrames);
  const std::vector<float> first(three.begin(), three.begin() + kPassFrames);
  const std::vector<float> second(three.begin() + kPassFrames, three.begin() + 2 * kPassFrames);
  // Without a tail at the start of the second pass, a file cut from the first pass could pass the
  // comparison below.
  ASSERT_GT(Rms(std::vector<float>(second.begin(), second.begin() + 2000)), 0.005)
      << "the fixture's long note rings on into the next pass";
  ASSERT_NE(first, second) << "a first pass starts from silence";

  for (const char* name : {"loop.wav", "loop.flac"}) {
    // FLAC stores integers, so its loop is written with 24 bits, and the tolerance below is one
    // step of that format.
    const Outcome run = Kvtr({"render", song, "-o", out.File(name), "--game-loop", "--bits",
                              std::string(name).find(".wav") != std::string::npos ? "32f" : "24"});
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    const std::vector<float> loop = Samples(out.File(name));
    ASSERT_EQ(loop.size(), kPassFrames) << name;
    float worst = 0;
    // The modulo plays the file twice: at i = 58800 it is back at loop frame 0, compared with
    // frame 117600 of the long render, where the third pass starts.
    for (size_t i = 0; i < 2 * kPassFrames; ++i)
      worst = std::max(worst, std::fabs(loop[i % kPassFrames] - three[kPassFrames + i]));
    EXPECT_LE(worst, 1.0f / 8388608) << name;
  }
  const SmplLoop smpl = ReadSmpl(out.File("loop.wav"));
  EXPECT_EQ(smpl.chunks, 1);
  EXPECT_EQ(smpl.loops, 1u);
  EXPECT_EQ(smpl.type, 0u) << "forward";
  EXPECT_EQ(smpl.start, 0u);
  // The chunk names the last frame played, not the one after it, so 58800 frames from 0 end at
  // 58799.
  EXPECT_EQ(smpl.end, kPassFrames - 1) << "the loop's last frame";
  EXPECT_EQ(smpl.playCount, 0u) << "for ever";
  const std::map<std::string, std::string> flac = FlacTags(out.File("loop.flac"));
  // The count comes first because at() throws on a missing key; an absent tag compares as "" and
  // fails as an ordinary mismatch.
  EXPECT_EQ(flac.count("LOOPSTART") ? flac.at("LOOPSTART") : "", "0");
  EXPECT_EQ(flac.count("LOOPLENGTH") ? flac.at("LOOPLENGTH") : "", "58800");

  // Ogg Vorbis: the tags, and the stream still decodes to the whole pass.
  ASSERT_EQ(Kvtr({"render", song, "-o", out.File("loop.ogg"), "--game-loop"}).status, 0);
  const std::map<std::string, std::string> ogg = OggTags(out.File("loop.ogg"));
  EXPECT_EQ(ogg.count("LOOPSTART") ? ogg.at("LOOPSTART") : "", "0");
  EXPECT_EQ(ogg.count("LOOPLENGTH") ? ogg.at("LOOPLENGTH") : "", "58800");
  const std::vector<float> decoded = Samples(out.File("loop.ogg"));
  EXPECT_GE(decoded.size(), kPassFrames);
  // Vorbis is lossy, so the samples differ from the render; the overall level, within a tenth, is
  // compared instead.
  EXPECT_NEAR(Rms(decoded), Rms(second), Rms(second) * 0.1);

  // With --loops 2 the first pass is an intro and the loop starts after it.
  ASSERT_EQ(
      Kvtr({"render", song, "-o", out.File("intro.flac"), "--game-loop", "--loops", "2"}).status,
      0);
  EXPECT_EQ(Samples(out.File("intro.flac")).size(), 2 * kPassFrames);
  const std::map<std::string, std::string> intro = FlacTags(out.File("intro.flac"));
  // PlanGameLoop with 2 loops renders two passes and skips nothing: the loop starts at 58800 and
  // runs to 117600.
  EXPECT_EQ(intro.count("LOOPSTART") ? intro.at("LOOPSTART") : "", "58800");
  EXPECT_EQ(intro.count("LOOPLENGTH") ? intro.at("LOOPLENGTH") : "", "58800");
}

// The stems must lose the same first pass as the mix and carry the same loop, or they would drift
// apart when looped together.
TEST_F(RenderOptions, StemsOfAGameLoopAreCutAlike) {
  LoopSong(8);
  const std::string song = SaveSong("song.dat");
  ASSERT_EQ(Kvtr({"render", song, "-o", out.File("g.wav"), "--game-loop", "--stems"}).status, 0);
  for (int v = 1; v <= kVoices; ++v) {
    const std::string stem = out.File("g-voice" + std::to_string(v) + ".wav");
    EXPECT_EQ(Samples(stem).size(), kPassFrames) << stem;
    // A stem without the chunk leaves `end` at 0 and fails here.
    EXPECT_EQ(ReadSmpl(stem).end, kPassFrames - 1) << stem;
  }
}

}  // namespace
