/*
 * Writes small files into a temporary directory and decodes them through DecodeAudioFile, so the
 * choice of reader and the readers are exercised together. The WAV cases are assembled from chunk
 * builders, while the Ogg cases start from one fixture that is decoded whole, cut short or
 * patched. Refusals check only the return value.
 */
#include "audio/audio_decoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <gtest/gtest.h>
#include <stb_vorbis.h>

#include "audio/audio_test_support.h"
#include "tests/support/temp_dir.h"

using namespace wav;

namespace {

// Eight bytes make four frames both as 16-bit mono (8 / 2) and as 8-bit stereo (8 / (2 * 1)).
const std::string kFrames = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

struct WavCase {
  const char* name;
  std::string file;
  bool loads;
  int length = 0, channels = 0, bytesPerSample = 0;
};

TEST(WavReader, AcceptsAndRefusesFiles) {
  const std::string fmt16 = Fmt(1, 1, 4186, 16);
  // "INFOabc" is 7 bytes, so Chunk adds a zero byte that the size field does not count; a reader
  // that skipped just 7 would look for the data chunk one byte early.
  const WavCase cases[] = {
      {"plain", Riff(fmt16 + Chunk("data", kFrames)), true, 4, 1, 2},
      {"stereo 8-bit", Riff(Fmt(1, 2, 8000, 8) + Chunk("data", kFrames)), true, 4, 2, 1},
      {"fmt with extension", Riff(Fmt(1, 1, 4186, 16, Le16(0)) + Chunk("data", kFrames)), true, 4,
       1, 2},
      {"LIST between fmt and data",
       Riff(fmt16 + Chunk("LIST", "INFOabcd") + Chunk("data", kFrames)), true, 4, 1, 2},
      {"odd LIST with pad byte", Riff(fmt16 + Chunk("LIST", "INFOabc") + Chunk("data", kFrames)),
       true, 4, 1, 2},
      {"partial frame dropped", Riff(fmt16 + Chunk("data", kFrames + "\x09")), true, 4, 1, 2},
      {"fmt after LIST", Riff(Chunk("LIST", "INFOabcd") + fmt16 + Chunk("data", kFrames)), false},
      {"float format", Riff(Fmt(3, 1, 4186, 32) + Chunk("data", kFrames)), false},
      {"no data chunk", Riff(fmt16 + Chunk("LIST", "INFOabcd")), false},
      {"truncated data", Riff(fmt16 + ChunkClaiming("data", 16, kFrames)), false},
      {"data claims 4 GB", Riff(fmt16 + ChunkClaiming("data", 0xfffffff0u, kFrames)), false},
      {"LIST claims 4 GB", Riff(fmt16 + ChunkClaiming("LIST", 0xfffffff0u, kFrames)), false},
      {"no channels", Riff(Fmt(1, 0, 4186, 16) + Chunk("data", kFrames)), false},
      {"4-bit samples", Riff(Fmt(1, 1, 4186, 4) + Chunk("data", kFrames)), false},
      {"not RIFF", "RIFX" + Riff(fmt16 + Chunk("data", kFrames)).substr(4), false},
      {"not WAVE", Riff(fmt16 + Chunk("data", kFrames)).replace(8, 4, "AVI "), false},
      {"empty file", "", false},
  };
  TempDir dir;
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedAudio out;
    const bool loaded = DecodeAudioFile(FromLatin1(dir.Write("case.wav", c.file)), out);
    // Must end the test on a mismatch: after an unexpected refusal the checks below would read
    // eight bytes from a vector that may be empty.
    ASSERT_EQ(loaded, c.loads);
    if (!c.loads) continue;
    EXPECT_EQ(out.length, c.length);
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.bytesPerSample, c.bytesPerSample);
    EXPECT_EQ(out.sampleRate, c.channels == 2 ? 8000 : 4186);
    EXPECT_EQ(std::string(out.data.begin(), out.data.begin() + 8), kFrames);
  }
}

TEST(AudioDecoder, ChoosesReaderByEndingIgnoringCase) {
  TempDir dir;
  // The same valid WAV bytes go under each name, so the ending decides; f.ogg reaches the Ogg
  // reader, which has to refuse the content. "wav" is shorter than the ending.
  const std::string file = SingleCycleWav();
  struct {
    const char* name;
    bool loads;
  } cases[] = {{"a.wav", true},      {"b.WAV", true}, {"c.Wav", true}, {"d.wave", false},
               {"e.wav.txt", false}, {"wav", false},  {"f.ogg", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedAudio out;
    EXPECT_EQ(DecodeAudioFile(FromLatin1(dir.Write(c.name, file)), out), c.loads);
  }
  DecodedAudio out;
  EXPECT_FALSE(DecodeAudioFile(FromLatin1(dir.File("missing.wav")), out));
}

const std::string kOggFixture = KVTR_SOURCE_DIR "/audio/testdata/stereo_10000_frames.ogg";

TEST(OggReader, DecodesAllFramesOfAStereoFile) {
  // The fixture really holds 10 000 frames (more than the first block of
  // 8192 values can take, so the block has to grow).
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_filename(kOggFixture.c_str(), &error, nullptr);
  ASSERT_NE(vorbis, nullptr);
  EXPECT_EQ(stb_vorbis_stream_length_in_samples(vorbis), 10000u);
  stb_vorbis_close(vorbis);

  DecodedAudio out;
  ASSERT_TRUE(DecodeAudioFile(FromLatin1(kOggFixture), out));
  EXPECT_EQ(out.length, 10000);
  EXPECT_EQ(out.channels, 2);
  EXPECT_EQ(out.bytesPerSample, 2);
  EXPECT_EQ(out.sampleRate, 44100);
  // 10000 frames of 2 channels at 2 bytes are 40000 bytes, so no spare room from growing the block
  // may remain.
  EXPECT_EQ(out.data.size(), 10000u * 2 * 2);
}

TEST(OggReader, RefusesWhatIsNotVorbis) {
  TempDir dir;
  DecodedAudio out;
  EXPECT_FALSE(DecodeAudioFile(FromLatin1(dir.Write("x.ogg", SingleCycleWav())), out));
  EXPECT_FALSE(DecodeAudioFile(FromLatin1(dir.Write("y.ogg", "")), out));
  const std::string ogg = TempDir::Read(kOggFixture);
  ASSERT_FALSE(ogg.empty());
  // The first Ogg page of a Vorbis stream takes 58 bytes, so 40 bytes end inside the
  // identification header.
  EXPECT_FALSE(DecodeAudioFile(FromLatin1(dir.Write("z.ogg", ogg.substr(0, 40))), out));
}

// Length fields of the comment header that run past the packet: the decoder
// would try huge allocations and then free pointers it never set.
TEST(OggReader, RefusesCommentHeadersThatClaimMoreThanThePacket) {
  const std::string ogg = TempDir::Read(kOggFixture);
  const size_t header = ogg.find(std::string("\x03vorbis", 7));
  ASSERT_NE(header, std::string::npos);
  const size_t vendorAt = header + 7;
  // Reads the low two bytes of a four-byte little-endian length, which is enough while the
  // fixture's vendor string is shorter than 65536 bytes.
  const uint32_t vendor =
      static_cast<uint8_t>(ogg[vendorAt]) | static_cast<uint8_t>(ogg[vendorAt + 1]) << 8;
  // The vendor string follows its own length field, then come the comment count and the first
  // comment's length. A 10-byte vendor string would put the count at header + 21 and that length
  // at header + 25.
  const size_t countAt = vendorAt + 4 + vendor;
  const size_t firstLengthAt = countAt + 4;
  struct {
    const char* name;
    size_t at;
    uint32_t value;
  } cases[] = {{"vendor", vendorAt, 0xffffffffu},
               {"count", countAt, 0x7fffffffu},
               {"count", countAt, 0x40000000u},
               {"comment", firstLengthAt, 0xfffffff0u}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = ogg;
    // Four bytes replace four, so the packet keeps its real size and only the claim outgrows it.
    bad.replace(c.at, 4, Le32(c.value));
    DecodedAudio out;
    EXPECT_FALSE(DecodeAudioFile(FromLatin1(dir.Write("bad.ogg", bad)), out));
  }
}

}  // namespace
