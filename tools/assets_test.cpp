// Checks the generated data files in build/data/: font strip geometry and
// glyph rules, the spinner image, and the waveforms' headers and shapes; and
// the desktop icon drawn from the font.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kData = KVTR_DATA_DIR;

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

Png LoadPngFile(const std::string& path) {
  Png png;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
  if (data) {
    png.rgba.assign(data, data + static_cast<size_t>(png.width) * png.height * 4);
    stbi_image_free(data);
  }
  return png;
}

Png LoadPng(const std::string& name) { return LoadPngFile(kData + "/" + name); }

// The alpha mask of one glyph of a strip with the given cell and border.
std::vector<uint8_t> GlyphMask(const Png& strip, int code, int cellW, int cellH, int border) {
  std::vector<uint8_t> mask;
  int x0 = (code - 32) * cellW + border;
  for (int y = border; y < cellH - border; ++y)
    for (int x = 0; x < cellW - 2 * border; ++x) mask.push_back(strip.Alpha(x0 + x, y));
  return mask;
}

struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> frames;
};

uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

// Reads the exact layout the generator writes: RIFF, WAVE, a 16-byte PCM
// fmt chunk, then data.
bool LoadWav(const std::string& name, Wav& wav) {
  std::ifstream file(kData + "/" + name, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 8, "WAVEfmt ") != 0 ||
      Le(s, 16, 4) != 16 || Le(s, 20, 2) != 1 || s.compare(36, 4, "data") != 0)
    return false;
  if (Le(s, 4, 4) != s.size() - 8 || Le(s, 40, 4) != s.size() - 44) return false;
  wav.channels = static_cast<int>(Le(s, 22, 2));
  wav.rate = static_cast<int>(Le(s, 24, 4));
  wav.bits = static_cast<int>(Le(s, 34, 2));
  for (size_t at = 44; at + 1 < s.size(); at += 2)
    wav.frames.push_back(static_cast<int16_t>(Le(s, at, 2)));
  return true;
}

TEST(ScreenFont, StripGeometryAndGlyphRules) {
  Png strip = LoadPng("pithfont.png");
  ASSERT_EQ(strip.width, 1056);
  ASSERT_EQ(strip.height, 12);
  for (uint8_t a : GlyphMask(strip, '[', 11, 12, 0)) ASSERT_EQ(a, 255) << "[ is a filled cell";
  for (uint8_t a : GlyphMask(strip, ' ', 11, 12, 0)) ASSERT_EQ(a, 0) << "space is empty";
  std::set<std::vector<uint8_t>> seen;
  for (int code = 33; code <= 126; ++code) {
    std::vector<uint8_t> mask = GlyphMask(strip, code, 11, 12, 0);
    bool ink = false;
    for (uint8_t a : mask) {
      EXPECT_TRUE(a == 0 || a == 255) << "glyph " << code << " has partial alpha";
      ink |= a != 0;
    }
    EXPECT_TRUE(ink) << "glyph " << code << " is empty";
    EXPECT_TRUE(seen.insert(mask).second) << "glyph " << code << " repeats an earlier one";
  }
  for (size_t i = 0; i < strip.rgba.size(); i += 4) {
    if (strip.rgba[i + 3] == 0) continue;
    ASSERT_EQ(strip.rgba[i] + strip.rgba[i + 1] + strip.rgba[i + 2], 765) << "ink is white";
  }
}

TEST(ScreenFont, NoteOffMarkRunsAcrossItsThreeCells) {
  Png strip = LoadPng("pithfont.png");
  ASSERT_EQ(strip.width, 1056);
  // Some row of "{|}" is inked from the right edge of "{" through "|" to the
  // left edge of "}".
  bool joined = false;
  for (int y = 0; y < 12 && !joined; ++y) {
    bool row = strip.Alpha(('{' - 32) * 11 + 10, y) && strip.Alpha(('}' - 32) * 11, y);
    for (int x = 0; x < 11; ++x) row = row && strip.Alpha(('|' - 32) * 11 + x, y);
    joined = row;
  }
  EXPECT_TRUE(joined);
}

TEST(DefaultFont, PaddedStripHasEmptyBorders) {
  Png padded = LoadPng("pith_font.png");
  Png strip = LoadPng("pithfont.png");
  ASSERT_EQ(padded.width, 96 * 13);
  ASSERT_EQ(padded.height, 14);
  for (int code = 32; code < 128; ++code) {
    int x0 = (code - 32) * 13;
    for (int y = 0; y < 14; ++y) {
      EXPECT_EQ(padded.Alpha(x0, y), 0);
      EXPECT_EQ(padded.Alpha(x0 + 12, y), 0);
    }
    for (int x = 0; x < 13; ++x) {
      EXPECT_EQ(padded.Alpha(x0 + x, 0), 0);
      EXPECT_EQ(padded.Alpha(x0 + x, 13), 0);
    }
    EXPECT_EQ(GlyphMask(padded, code, 13, 14, 1), GlyphMask(strip, code, 11, 12, 0));
  }
}

TEST(SpinnerImage, BothHalvesDrawnInsideTheirHitRegions) {
  Png button = LoadPng("button1.png");
  ASSERT_GE(button.width, 32);
  ASSERT_GE(button.height, 16);
  // The minus and the plus differ only by the plus's vertical stroke, so the
  // two halves must differ and each must be opaque at its centre.
  bool differ = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      differ |= std::memcmp(&button.rgba[(y * button.width + x) * 4],
                            &button.rgba[(y * button.width + x + 16) * 4], 4) != 0;
  EXPECT_TRUE(differ);
  EXPECT_EQ(button.Alpha(8, 8), 255);
  EXPECT_EQ(button.Alpha(24, 8), 255);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(button.Alpha(x, 0), 0) << "row 0 is above the hit region";
}

TEST(Waveforms, HeadersAndLengths) {
  const struct {
    const char* name;
    int rate;
    size_t minFrames, maxFrames;
  } files[] = {
      {"ramp_64.wav", 4186, 64, 64},        {"ramp_b_64.wav", 4186, 64, 64},
      {"ramp_c_64.wav", 4186, 64, 64},      {"saw_64.wav", 4186, 64, 64},
      {"fx2b.wav", 4186, 64, 64},           {"tri_64.wav", 4186, 64, 64},
      {"hnoise.wav", 16744, 4096, 1 << 20},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    Wav wav;
    ASSERT_TRUE(LoadWav(f.name, wav));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.rate, f.rate);
    EXPECT_GE(wav.frames.size(), f.minFrames);
    EXPECT_LE(wav.frames.size(), f.maxFrames);
    for (int16_t s : wav.frames) ASSERT_LE(std::abs(s), 24000) << "headroom below full scale";
  }
}

// Every wave is centred: the mean of its frames (a whole number of cycles)
// lies below -90 dBFS, so no voice adds a constant offset to the mix.
TEST(Waveforms, EveryWaveIsCentred) {
  for (const char* name : {"ramp_64.wav", "ramp_b_64.wav", "ramp_c_64.wav", "saw_64.wav",
                           "fx2b.wav", "tri_64.wav", "hnoise.wav"}) {
    SCOPED_TRACE(name);
    Wav wav;
    ASSERT_TRUE(LoadWav(name, wav));
    double sum = 0;
    for (int16_t s : wav.frames) sum += s;
    const double mean = std::fabs(sum / static_cast<double>(wav.frames.size())) / 32768.0;
    EXPECT_LT(mean, std::pow(10.0, -90.0 / 20.0));
  }
}

// Counts the frames where a ramp and saw_64 played together sit at the low
// level of the pulse they form; checks the ramp rises and the saw falls.
int PulseLowFrames(const char* rampName) {
  Wav ramp, saw;
  if (!LoadWav(rampName, ramp) || !LoadWav("saw_64.wav", saw)) return -1;
  int rising = 0, falling = 0, low = 0;
  for (size_t i = 0; i + 1 < 64; ++i) {
    rising += ramp.frames[i + 1] > ramp.frames[i];
    falling += saw.frames[i + 1] < saw.frames[i];
  }
  EXPECT_GE(rising, 62) << rampName;
  EXPECT_EQ(falling, 63);
  int lo = 1 << 20, hi = -(1 << 20);
  std::vector<int> sum;
  for (size_t i = 0; i < 64; ++i) {
    sum.push_back(ramp.frames[i] + saw.frames[i]);
    lo = std::min(lo, sum.back());
    hi = std::max(hi, sum.back());
  }
  // The pulse steps by twice the waves' peak level (0.12 of full scale).
  EXPECT_GT(hi - lo, 7000) << rampName;
  for (int s : sum) {
    EXPECT_TRUE(s - lo <= 2 || hi - s <= 2) << rampName << " sum is not a two-level pulse";
    low += s - lo <= 2;
  }
  return low;
}

TEST(Waveforms, RampsPairedWithSawStartAsDifferentPulses) {
  EXPECT_EQ(PulseLowFrames("ramp_64.wav"), 32);
  EXPECT_EQ(PulseLowFrames("ramp_b_64.wav"), 16);
  EXPECT_EQ(PulseLowFrames("ramp_c_64.wav"), 8);
}

// "KV" over "TR": each capital's 8 x 8 ink box of the screen font, doubled,
// in white on an opaque rounded square with transparent corners.
TEST(AppIcon, LettersOfTheScreenFontDoubledOnARoundedSquare) {
  const Png icon = LoadPngFile(KVTR_ICON);
  ASSERT_EQ(icon.width, 48);
  ASSERT_EQ(icon.height, 48);
  for (auto [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}})
    EXPECT_EQ(icon.Alpha(x, y), 0) << "corner " << x << "," << y;
  EXPECT_EQ(icon.Alpha(24, 0), 255);
  EXPECT_EQ(icon.Alpha(24, 24), 255);

  const Png font = LoadPng("pithfont.png");
  ASSERT_EQ(font.height, 12);
  struct {
    char letter;
    int left, top;
  } letters[] = {{'K', 6, 5}, {'V', 26, 5}, {'T', 6, 27}, {'R', 26, 27}};
  for (auto l : letters) {
    int mismatches = 0;
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col) {
        bool ink = font.Alpha((l.letter - 32) * 11 + 1 + col / 2, 2 + row / 2) > 0;
        const uint8_t* p = &icon.rgba[((l.top + row) * 48 + l.left + col) * 4];
        bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        mismatches += ink != white;
      }
    EXPECT_EQ(mismatches, 0) << l.letter;
  }
}

}  // namespace
