// Settings the tracker keeps from one run to the next: the keyboard layout
// (by name, "DE" or "US"), the window zoom (1..4), the sound setting
// ("clean", "chip" or "classic", audio/sound_quality.h) and whether the view
// follows the song (written only when off). They live in the
// platform's state text (KoGame::LoadStateText / SaveStateText), read once
// by Create and written again whenever one of them changes. A state text
// that is damaged or not ours is ignored with one line on standard error:
// the tracker then starts with its defaults. Main thread only.
//
// The state text, one "name=value" per line after a first line that names
// it ("\r\n" line ends are read too):
//
//   kvtr settings
//   layout=US
//   zoom=2
//   sound=chip
//   follow=off
//   speech=on
//   verbosity=short
//
// The speech lines are read and written by ui/spoken_tracker.h.
// Names this version does not know are skipped, so that a text written by a
// later version keeps what this one understands.
#pragma once

#include "runtime/text.h"

struct ParsedSettings {
  String layout;    // "" when the text names none
  int zoom = 0;     // 1..4, 0 when the text names none
  String problem;   // why the text is ignored; "" when it is usable
  int follow = -1;  // 1 on, 0 off, -1 when the text names none
  String sound;     // "" when the text names none
};

// Reads a state text. An empty text (no file yet) is usable and names nothing.
ParsedSettings ParseSettings(const String& text);
// The state text for a layout name, a zoom (0: no zoom line) and a sound
// setting's name ("": no sound line, the default).
String FormatSettings(const String& layout, int zoom, const String& sound = String());

// Create: reads the state text and applies the remembered layout and sound
// setting; a damaged
// text leaves the defaults and prints one line on standard error.
void LoadRememberedSettings();
// Writes the current layout, zoom and sound setting to the state text (one line on
// standard error when that fails).
void RememberSettings();

// Stores whether the view follows the song (followPlayback is already set).
void RememberFollow(bool follow);

// The remembered zoom, 1..4; 0 when none was ever stored (the first start).
int RememberedZoom();
// Stores a zoom (raised to 1, lowered to 4) and writes the state text when
// it changed.
void RememberZoom(int zoom);
