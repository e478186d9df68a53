// The editor state of the tracker: program-wide variables that carry the
// user interface from one update to the next (cursor, entry settings,
// keyboard layout, text-field flags, track clipboard, key repeat, level
// meters, the help page, the loaded screen font and spinner image, and the
// preview voice).
// Set to their start values by InitEditorGlobals before Create runs; read and
// written by the hooks of c_SoundEngine on the main thread only.
#pragma once

#include "audio/sound.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "song/song.h"

constexpr int kUpdateRate = 51;

extern int cursorRow;          // 1..32; line n is drawn at y = 12 n
extern int cursorColumn;       // 1..8; 2v-1 note field of voice v, 2v its volume digit
extern int entryOctave;        // 0..3
extern int currentInstrument;  // 1..15
extern int layoutIndex;        // 0 "DE", 1 "US", 2 "KEY" (ui/controls.h)
extern String layoutName;
extern int fileNameEntryActive;
extern int descriptionEntryActive;
extern String lastNoteKey;
extern String clipNotes, clipVolumes, clipInstruments, clipOctaves;
extern int repeatUpCount, repeatDownCount;
extern int meterLevel[kVoices + 1];  // 1..4
extern int helpPageOpen;             // the help page over the pattern: 1 or 2; 0 none
extern float wheelRemainder;         // wheel turns not yet taken as whole lines
extern c_Image* buttonImage;
extern c_Font* uiFont;
extern int updateRate;

// The preview voice: the editor's own audition of typed notes.
extern c_Sound* previewSample;
extern c_Sound* previewPartnerSample;
extern float previewPwm;
extern float previewEnvLevel;
extern float previewE2pLevel;
extern float previewArpOffset;
extern int previewArpSpeed;
extern int previewArpTick;
extern int previewPwmTick;
extern int previewPwmPeriod;
extern int previewPwmDirection;
// Octaves between the last previewed note and entryOctave: 0 for typed notes,
// others for MIDI notes that lie outside the entry octave's piano keys.
extern int previewOctaveShift;

// Field c of the current instrument (an InstrumentField).
int& CurrentInstrumentField(int field);

// True while the file name or the description field takes typed characters.
inline bool TextFieldActive() { return fileNameEntryActive != 0 || descriptionEntryActive != 0; }
