#include "ui/text_fields.h"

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

// The next typed character if the field may take it.
bool TakeChar(const String& text, int limit, char16_t& out) {
  int c = inputDevice->NextTypedChar();
  if (c <= 31 || static_cast<int>(text.size()) >= limit || !IsAllowedNameChar(c)) return false;
  out = static_cast<char16_t>(c);
  return true;
}

bool DeleteHit() { return KeyHit(KeyBackspace) || KeyHit(KeyDelete); }

}  // namespace

bool IsAllowedNameChar(int c) {
  if (c <= 0 || c > 0xFFFF) return false;
  for (const char16_t* p = kAllowedNameChars; *p; ++p)
    if (*p == c) return true;
  return false;
}

void EditFileNameField() {
  if (ClickInside(kFileNameField)) StartFileNameEntry();
  if (!fileNameEntryActive) return;
  HoldStandby();
  char16_t c;
  if (TakeChar(songFileName, kFileNameLimit, c)) songFileName.push_back(c);
  if (KeyHit(KeyEnter)) fileNameEntryActive = 0;
  if (DeleteHit() && !songFileName.empty()) songFileName.pop_back();
}

void StartFileNameEntry() { fileNameEntryActive = 1; }

void EditDescriptionField() {
  String& description = instrumentDescriptions[currentInstrument];
  if (ClickInside(kDescriptionField)) {
    description.clear();
    descriptionEntryActive = 1;
  }
  if (!descriptionEntryActive) return;
  HoldStandby();
  char16_t c;
  if (TakeChar(description, kDescriptionLimit, c)) description.push_back(c);
  if (KeyHit(KeyEnter)) {
    if (description.size() < kDescriptionLimit) description.resize(kDescriptionLimit, u' ');
    descriptionEntryActive = 0;
  }
  if (DeleteHit()) description.clear();
}
