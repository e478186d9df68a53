/*
 * Holds the storage for the editor's shared variables and puts them all back to start values in
 * one call, which also resets the block selection and the playback keys.
 */
#include "ui/editor_state.h"

#include "ui/block_selection.h"
#include "ui/playback_keys.h"
#include "ui/sound_engine.h"

int cursorRow;
int cursorColumn;
int entryOctave;
int currentInstrument;
int layoutIndex;
String layoutName;
int fileNameEntryActive;
int descriptionEntryActive;
String lastNoteKey;
String clipNotes, clipVolumes, clipInstruments, clipOctaves;
int repeatUpCount, repeatDownCount;
int meterLevel[kVoices + 1];
int helpPageOpen;
float wheelRemainder;
c_Image* buttonImage;
c_Font* uiFont;
int updateRate;

c_Sound* previewSample;
c_Sound* previewPartnerSample;
float previewPwm;
float previewEnvLevel;
float previewE2pLevel;
float previewArpOffset;
int previewArpSpeed;
int previewArpTick;
int previewPwmTick;
int previewPwmPeriod;
int previewPwmDirection;
int previewOctaveShift;

// Returns a reference into the song's own table, so writing through it edits the song. It stays on
// the instrument chosen at the call: with 8 fields each, instrument 3, field 2 is entry 26, even
// if currentInstrument changes later.
int& CurrentInstrumentField(int field) {
  // currentInstrument is kept in 1..15 by its spinner, so the index stays
  // inside the 255-entry table.
  return instrumentTable[currentInstrument * kInstrumentFields + field];
}

void InitEditorGlobals() {
  // Row and column 0 lie below the cursor's ranges, so the cursor must be placed before it is used
  // to address a cell.
  cursorRow = 0;
  cursorColumn = 0;
  entryOctave = 2;
  currentInstrument = 1;
  ResetSelection();
  // Index and name describe one layout and must change together.
  layoutIndex = 0;
  layoutName = u"DE";
  fileNameEntryActive = 0;
  descriptionEntryActive = 0;
  lastNoteKey.clear();
  clipNotes.clear();
  clipVolumes.clear();
  clipInstruments.clear();
  clipOctaves.clear();
  repeatUpCount = 0;
  repeatDownCount = 0;
  // Clears slot 0 too, though voices count from 1.
  for (int& level : meterLevel) level = 0;
  helpPageOpen = 0;
  wheelRemainder = 0;
  buttonImage = nullptr;
  uiFont = nullptr;
  updateRate = 0;

  previewSample = nullptr;
  previewPartnerSample = nullptr;
  previewPwm = 0;
  previewEnvLevel = 0;
  previewE2pLevel = 0;
  previewArpOffset = 0;
  previewArpSpeed = 0;
  previewArpTick = 0;
  previewPwmTick = 0;
  previewPwmPeriod = 8;
  previewPwmDirection = 0;
  previewOctaveShift = 0;
  ResetPlaybackKeys();
}
