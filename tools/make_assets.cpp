// The asset generator: reads the drawings under tools/assets/ and writes
// every data file of the tracker into the data folder, and the desktop icon
// drawn from the same font to its own path. Run by the build (target
// kvtr_assets) as: kvtr_make_assets <assets folder> <data folder> <icon.png>.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/app_icon.h"
#include "tools/font_strip.h"
#include "tools/glyph_sheet.h"
#include "tools/pixel_picture.h"
#include "tools/wav_file.h"
#include "tools/waveforms.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGlyphWidth = 11;
constexpr int kGlyphHeight = 12;
constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 96;
// The text fields' letters beyond ASCII, in the order of their strip.
constexpr int kUmlautCodes[] = {228, 246, 252};

bool ReadText(const fs::path& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  text = buffer.str();
  return true;
}

bool WritePng(const fs::path& path, const RgbaImage& image) {
  return stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

// Glyphs of codes that do not follow each other: each "glyph <code>" block
// is parsed on its own and becomes the next cell.
bool ParseGlyphList(const std::string& text, const int* codes, int count, GlyphSheet& out,
                    std::string& error) {
  out = GlyphSheet{kGlyphWidth, kGlyphHeight, 0, {}};
  for (int i = 0; i < count; ++i) {
    const std::string header = "glyph " + std::to_string(codes[i]) + " ";
    const size_t start = text.find(header);
    if (start == std::string::npos) {
      error = "no " + header;
      return false;
    }
    const size_t end = text.find("\nglyph ", start);
    GlyphSheet one;
    if (!ParseGlyphSheet(text.substr(start, end == std::string::npos ? end : end - start + 1),
                         kGlyphWidth, kGlyphHeight, codes[i], 1, one, error))
      return false;
    out.ink.push_back(one.ink[0]);
  }
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvtr_make_assets: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: kvtr_make_assets <assets folder> <data folder> <icon.png>");
  const fs::path sources = argv[1];
  const fs::path data = argv[2];
  const fs::path icon = argv[3];
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) return Fail("cannot create " + data.string() + ": " + ec.message());

  std::string text, error;
  const fs::path fontSource = sources / "pithfont.txt";
  if (!ReadText(fontSource, text)) return Fail("cannot read " + fontSource.string());
  GlyphSheet font;
  if (!ParseGlyphSheet(text, kGlyphWidth, kGlyphHeight, kFirstCode, kGlyphCount, font, error))
    return Fail(fontSource.string() + ": " + error);
  // The screen font is cut unpadded; the framework's default font reuses the
  // same drawings in a padded strip.
  if (!WritePng(data / "pithfont.png", BuildFontStrip(font, false)) ||
      !WritePng(data / "pith_font.png", BuildFontStrip(font, true)))
    return Fail("cannot write the font strips");
  const fs::path umlautSource = sources / "pithfont_umlauts.txt";
  GlyphSheet umlauts;
  if (!ReadText(umlautSource, text)) return Fail("cannot read " + umlautSource.string());
  if (!ParseGlyphList(text, kUmlautCodes, 3, umlauts, error))
    return Fail(umlautSource.string() + ": " + error);
  if (!WritePng(data / "pithfont_umlauts.png", BuildFontStrip(umlauts, false)))
    return Fail("cannot write pithfont_umlauts.png");
  const RgbaImage iconImage = DrawAppIcon(font);
  if (iconImage.width == 0) return Fail("the font lacks a letter of the icon");
  if (!WritePng(icon, iconImage)) return Fail("cannot write " + icon.string());

  const fs::path buttonSource = sources / "button1.txt";
  if (!ReadText(buttonSource, text)) return Fail("cannot read " + buttonSource.string());
  RgbaImage button;
  if (!ParsePixelPicture(text, button, error)) return Fail(buttonSource.string() + ": " + error);
  if (!WritePng(data / "button1.png", button)) return Fail("cannot write button1.png");

  for (const Waveform& wave : MakeWaveforms()) {
    if (!WriteMonoWav16((data / wave.fileName).string(), wave.sampleRate, wave.frames))
      return Fail("cannot write " + wave.fileName);
  }
  return 0;
}
