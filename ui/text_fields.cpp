#include "ui/text_fields.h"

#include <vector>

#include "graphics/font.h"
#include "player/voice.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"

namespace {

const char16_t kAllowedNameChars[] =
    u"\u00fc\u00e4\u00f6 abcdefghijklmnopqrstuvwxyz!-._()&+[]/1234567890";

// A field that takes characters holds the transport in Standby, without a
// new status text.
void HoldStandby() {
  transportState = kStandby;
  StopAllVoices();
}

// Characters the platform queues for Enter, Backspace and Delete. The fields
// act on these rather than on the key hits, so that keys typed faster than
// one per update still act in the order they were typed.
constexpr int kEnterChar = 13;
constexpr int kBackspaceChar = 8;
constexpr int kDeleteChar = 127;

bool IsDeleteChar(int c) { return c == kBackspaceChar || c == kDeleteChar; }

// The fields hold lower case only: a capital typed (Shift, Caps Lock) is
// taken as its small letter rather than dropped.
int AsLowerCase(int c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c == 0xC4 || c == 0xD6 || c == 0xDC) return c + 0x20;  // Ä Ö Ü
  return c;
}

// The next typed character a field can use: a character of its text, Enter,
// Backspace or Delete. Others (those of the cursor keys, say) are passed over
// so that they do not hold up what was typed after them.
int NextFieldChar() {
  for (;;) {
    int c = AsLowerCase(inputDevice->NextTypedChar());
    if (c == 0 || c == kEnterChar || IsDeleteChar(c) || IsAllowedNameChar(c)) return c;
  }
}

// Whether the field may take c as a character of its text.
bool Takes(const String& text, int limit, int c) {
  return c > 31 && static_cast<int>(text.size()) < limit && IsAllowedNameChar(c);
}

// Enter ends the description with its text padded to the full width.
void EndDescriptionEntry() {
  String& description = instrumentDescriptions[currentInstrument];
  if (description.size() < kDescriptionLimit) description.resize(kDescriptionLimit, u' ');
  descriptionEntryActive = 0;
}

}  // namespace

bool IsAllowedNameChar(int c) {
  if (c <= 0 || c > 0xFFFF) return false;
  for (const char16_t* p = kAllowedNameChars; *p; ++p)
    if (*p == c) return true;
  return false;
}

// One text cursor at a time: starting to type into one field ends the other.
void EditFileNameField() {
  if (ClickInside(kFileNameField)) StartFileNameEntry();
  if (!fileNameEntryActive) return;
  HoldStandby();
  int c = NextFieldChar();
  if (c == kEnterChar) {
    fileNameEntryActive = 0;
  } else if (IsDeleteChar(c)) {
    if (!songFileName.empty()) songFileName.pop_back();
  } else if (Takes(songFileName, kFileNameLimit, c)) {
    songFileName.push_back(static_cast<char16_t>(c));
  }
}

void StartFileNameEntry() {
  if (descriptionEntryActive) EndDescriptionEntry();
  fileNameEntryActive = 1;
}

void EditDescriptionField() {
  String& description = instrumentDescriptions[currentInstrument];
  if (ClickInside(kDescriptionField)) {
    fileNameEntryActive = 0;
    description.clear();
    descriptionEntryActive = 1;
  }
  if (!descriptionEntryActive) return;
  HoldStandby();
  int c = NextFieldChar();
  if (c == kEnterChar) {
    EndDescriptionEntry();
  } else if (IsDeleteChar(c)) {
    description.clear();
  } else if (Takes(description, kDescriptionLimit, c)) {
    description.push_back(static_cast<char16_t>(c));
  }
}

void AddFieldGlyphs(c_Font* font) {
  static const int kCodes[] = {0xE4, 0xF6, 0xFC};  // ä ö ü, the cells of the strip in order
  // Kept for the whole run like every font (its page is shared with `font`).
  static std::vector<c_Font*> loaded;
  c_Font* letters = LoadFont(kFieldGlyphsFile, 0, 3, false);
  if (!font || !letters) return;
  loaded.push_back(letters);
  const int page = static_cast<int>(font->pages.size());
  font->pages.push_back(letters->pages[0]);
  font->pageCount = static_cast<int>(font->pages.size());
  for (int i = 0; i < 3; ++i) {
    const c_Glyph* cell = letters->GlyphOf(i);
    if (!cell) continue;
    auto* glyph = new c_Glyph(*cell);
    glyph->id = kCodes[i];
    glyph->page = page;
    font->AddGlyph(glyph);
  }
}
