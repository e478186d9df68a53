// The spoken tracker: every move and change read aloud, for musicians who
// do not see the screen.
//
// Speech is switched on by `kvtr --speech`, by Ctrl + Alt + S ("Speech on" /
// "Speech off", remembered in the settings) or, when no choice was ever
// remembered, by the desktop's screen reader being on. Without a speech
// server the tracker prints one line on standard error, shows "No speech"
// and goes on silent; the key tries again.
//
// What is said comes from comparing what the screen would show after an
// update with what it showed before (texts from ui/spoken_text.h): the
// transport, a new status text, the cursor's line, voice or field with the
// cell, a note or volume digit entered, the song position and its pattern,
// panel values, typed characters and a finished text field. Rows are not
// read while the song plays. Each text cancels the one still being spoken.
// Ctrl + Alt + V switches between full texts ("line 0F, " + the cell) and
// short ones (the cell), Ctrl + Alt + Space says where the cursor is, and
// while the help page is open Up and Down read its lines instead of moving
// the cursor. A dialog is announced just before it opens.
//
// Called by c_SoundEngine on the main thread: StartSpeech from Create,
// SpeechKeysStep first and SpeakChanges last in every Update. The speech
// server is reached through shell/speech_output.h.
#pragma once

#include "runtime/text.h"

class SpeechOutput;

// kvtr --speech: speech on at start whatever was remembered.
void SetStartSpeech(bool on);
// Tests put a recorder in place of the speech server (null: the real one).
// Not owned.
void SetSpeechOutput(SpeechOutput* output);

// Create: speech on or off, the verbosity, and the dialogs' announcement.
void StartSpeech();
// The first step of Update: the speech keys, the help page's reading, and a
// speech server that was not there or went away.
void SpeechKeysStep();
// The last step of Update: says what this update changed.
void SpeakChanges();
// The status text just set is said even when it reads as the last one did
// (a second save).
void SpeakStatusAgain();

bool SpeechOn();
bool ShortVerbosity();

// The settings lines for the state text ("speech=on", "verbosity=short"),
// only for what was ever chosen; and reading them back from a state text.
String SpeechSettingsLines();
struct SpeechSettings {
  int speech = -1;     // 1 on, 0 off, -1 never chosen
  int verbosity = -1;  // 1 short, 0 full, -1 never chosen
};
SpeechSettings ParseSpeechSettings(const String& stateText);
