#include "ui/sound_engine.h"

#include <cstdlib>

#include "graphics/font.h"
#include "graphics/image.h"
#include "player/sequencer.h"
#include "player/voice.h"
#include "runtime/runtime_error.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "song/song_file.h"
#include "ui/audio_export.h"
#include "ui/autosave.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/help_page.h"
#include "ui/note_sources.h"
#include "ui/pattern_editor.h"
#include "ui/preview_voice.h"
#include "ui/remembered_settings.h"
#include "ui/save_question.h"
#include "ui/screen.h"
#include "ui/sound_switch.h"
#include "ui/text_fields.h"
#include "ui/unsaved_changes.h"
#include "ui/window_zoom.h"

namespace {

constexpr char16_t kButtonImageFile[] = u"button1.png";

// The editor steps, in the order ui/sound_engine.h lists them.
void EditorStep() {
  EditFileNameField();
  EditDescriptionField();
  if (ClickInside(kPlayHomeButtons.Second())) {
    currentRow = 0;
    songPosition = 0;
  }
  if (KeyHit(KeyF11) || ClickInside(kLoadSaveButtons.Second())) {
    statusText = SaveCurrentSong(true);
    if (songFileName.empty()) StartFileNameEntry();
  }
  if ((KeyHit(KeyF12) || ClickInside(kLoadSaveButtons.First())) &&
      SaveChangesFirst(u"loading another song")) {
    statusText = LoadSong();
    if (statusText == u"File Loaded...") {
      SongMatchesFile();
      ForgetRecovery();  // the changes it replaced were saved or given up
    }
    currentRow = 0;
    songPosition = 0;
  }
  SetUpPreview();
  EditOrderList();
  MoveCursor();
  MoveCursorByMouse();
  int c = NextEditorChar();
  EnterVolumeDigit(c);
  CopyAndPasteTrack();
  EnterNote(c, entryOctave);
  if (c == 0) EnterMidiNote();  // one note an update: the typed ones first
  StepPreview();
}

// Space or a click on "edit": Standby <-> Editing, and Playing -> Standby.
void EditSwitch() {
  if (!KeyHit(KeySpace) && !ClickInside(kEditUndoButtons.First())) return;
  transportState -= 2;
  currentRow = 0;
  StopAllVoices();
  if (transportState == kEditing) statusText = u"Editing...";
}

// F1, F2 or a click on "play"/"stop". Returns true when Update ends here.
bool PlaySwitch() {
  bool fromStart = KeyHit(KeyF1);
  if (!KeyHit(KeyF2) && !fromStart && !ClickInside(kPlayHomeButtons.First())) return false;
  StopAllVoices();
  tickCounter = 0;
  if (fromStart) songPosition = 0;
  cursorRow = 1;
  currentRow = 0;
  transportState += 1;
  if (transportState > kStandby) {
    transportState = kPlaying;
    return true;
  }
  if (transportState == kStandby) statusText = u"Standby...";
  return false;
}

// The tracker's own steps of one update; returns early where the transport
// says so.
void UpdateSteps() {
  if (transportState == kPlaying) {
    statusText = u"Playing...";
    PlayerTick();
  }
  patternOffset = PatternOffsetAt(songPosition);
  ApplyVoiceSwitches();
  ApplyLayoutSwitch();
  ApplySoundSwitch();
  ToggleHelpPage();
  ApplyZoomKeys();
  EditSwitch();
  if (transportState < 0) {
    transportState = kStandby;
    statusText = u"Standby...";
  }
  if (ClickInside(kEditUndoButtons.Second()) || ControlKeyHit('Z')) Undo();
  if (PlaySwitch()) return;
  if (transportState != kEditing && transportState != kStandby) {
    // Like the piano keys, MIDI notes do nothing while the song plays.
    inputDevice->ClearMidiNotes();
    return;
  }

  tickCounter = 0;
  EditorStep();
  if (currentRow >= songLengthRows) currentRow = 0;
  if (currentRow < 0) currentRow = songLengthRows - kPatternRows;
  ApplySpinners();
}

}  // namespace

int c_SoundEngine::Create() {
  uiFont = LoadFont(u"pithfont.png", false);
  SetFont(uiFont);
  buttonImage = LoadImage(kButtonImageFile, defaultImageFlags);
  if (buttonImage == nullptr) {
    PrintLine(u"Cannot load the image " + String(kButtonImageFile));
    std::exit(-1);
  }
  LoadWaveforms();
  BuildBlankSong();
  SeedUndoRing();
  updateRate = kUpdateRate;
  currentGame->ChangeUpdateRate(updateRate);
  cursorRow = 1;
  cursorColumn = 1;
  for (int& entry : orderList) entry = 0;
  statusText = u"Standby...";
  SongMatchesFile();
  StartAutosave(updateRate);
  LoadRememberedSettings();
  ApplyStartZoom();
  OpenStartSong();
  OfferRecovery();
  return 0;
}

int c_SoundEngine::Update() {
  if (!UpdateAudioExport()) {  // an export's updates belong to it alone
    HandleCloseRequest();
    UpdateSteps();
  } else {
    inputDevice->ClearMidiNotes();  // like the keys meanwhile, they do nothing
  }
  TrackSongChanges();
  AutosaveStep();
  return 0;
}

int c_SoundEngine::Render() {
  RenderScreen();
  return 0;
}

bool c_SoundEngine::QuitRequested() { return QuitRequestedByWindow(); }

void c_SoundEngine::Stopping() { KeepUnsavedChanges(); }
