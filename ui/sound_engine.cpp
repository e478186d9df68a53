#include "ui/sound_engine.h"

#include <cstdlib>

#include "graphics/font.h"
#include "graphics/image.h"
#include "player/live_playback.h"
#include "runtime/runtime_error.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "song/song.h"
#include "song/song_file.h"
#include "ui/audio_export.h"
#include "ui/autosave.h"
#include "ui/block_keys.h"
#include "ui/block_selection.h"
#include "ui/controls.h"
#include "ui/edit_history.h"
#include "ui/editor_state.h"
#include "ui/help_page.h"
#include "ui/note_sources.h"
#include "ui/pattern_editor.h"
#include "ui/playback_keys.h"
#include "ui/preview_voice.h"
#include "ui/remembered_settings.h"
#include "ui/save_question.h"
#include "ui/screen.h"
#include "ui/sound_device_status.h"
#include "ui/sound_switch.h"
#include "ui/spoken_tracker.h"
#include "ui/text_fields.h"
#include "ui/unsaved_changes.h"
#include "ui/window_zoom.h"

namespace {

constexpr char16_t kButtonImageFile[] = u"button1.png";

// The editor steps, in the order ui/sound_engine.h lists them.
void EditorStep() {
  const bool typing = TextFieldActive();  // an Enter that ends a field plays nothing
  NoteCursorPlace();
  EditFileNameField();
  EditDescriptionField();
  if (ClickInside(kPlayHomeButtons.Second())) {
    currentRow = 0;
    songPosition = 0;
  }
  if (KeyHit(KeyF11) || ControlKeyHit('S') || ClickInside(kLoadSaveButtons.Second())) {
    statusText = SaveCurrentSong(true);
    SpeakStatusAgain();
    if (songFileName.empty()) StartFileNameEntry();
  }
  if ((KeyHit(KeyF12) || ControlKeyHit('O') || ClickInside(kLoadSaveButtons.First())) &&
      SaveChangesFirst(u"loading another song")) {
    statusText = LoadSong();
    SpeakStatusAgain();
    if (statusText == u"File Loaded...") {
      SongMatchesFile();
      StartNewHistory();
      ForgetRecovery();  // the changes it replaced were saved or given up
    }
    currentRow = 0;
    songPosition = 0;
  }
  SetUpPreview();
  EditOrderList();
  MoveCursor();
  PlayCursorLine(typing);
  MoveCursorByMouse();
  FollowCursor();
  ApplyBlockKeys();
  int c = NextEditorChar();
  EnterVolumeDigit(c);
  CopyAndPasteTrack();
  EnterNote(c, entryOctave);
  if (c == 0) EnterMidiNote();  // one note an update: the typed ones first
  StepPreview();
}

// Space or a click on "edit": Standby <-> Editing; while Playing, Space
// turns recording on and off and the click stops.
void EditSwitch() {
  const bool space = KeyHit(KeySpace);
  if (!space && !ClickInside(kEditUndoButtons.First())) return;
  if (transportState == kPlaying) {
    if (space) {
      ToggleRecording();
    } else {
      StopPlaying();
    }
    return;
  }
  transportState = transportState == kEditing ? kStandby : kEditing;
  currentRow = 0;
  StopAllVoices();
  statusText = transportState == kEditing ? u"Editing..." : u"Standby...";
}

// The editor steps that go on while the song plays and the view stays.
void EditorStepWhilePlaying() {
  SetUpPreview();
  MoveCursor();
  MoveCursorByMouse();
  int c = NextEditorChar();
  EnterVolumeDigit(c);
  EnterNote(c, entryOctave);
  if (c == 0) EnterMidiNote();
}

// The steps that write while recording, at the line heard.
void RecordedNoteSteps() {
  int c = NextEditorChar();
  EnterVolumeDigit(c);
  EnterNote(c, entryOctave);
  if (c == 0) EnterMidiNote();
}

// The editor steps while the song plays and records.
void EditorStepWhileRecording() {
  SetUpPreview();
  MoveCursor();
  MoveCursorByMouse();
  RecordAtHeardLine(RecordedNoteSteps);
}

// The tracker's own steps of one update; returns early where the transport
// says so.
void UpdateSteps() {
  if (transportState == kPlaying) {
    PublishLiveSong();
    SyncLivePlayback(voiceEnable, true);
    Live().PlayerTickIfPlaying();  // without an audio thread only
    FollowPlayer();
  }
  patternOffset = PatternOffsetAt(songPosition);
  ApplyVoiceSwitches();
  ApplyLayoutSwitch();
  ApplySoundSwitch();
  ToggleHelpPage();
  ApplyZoomKeys();
  ApplyFollowKeys();
  EditSwitch();
  ApplyUndoRedoKeys();
  ApplyQuitKey();
  if (PlaySwitch()) return;
  if (transportState == kPlaying && recording) {
    EditWhilePlaying(EditorStepWhileRecording);
    return;
  }
  if (transportState == kPlaying && !followPlayback) {
    EditWhilePlaying(EditorStepWhilePlaying);
    return;
  }
  if (transportState != kEditing && transportState != kStandby) {
    // Like the piano keys, MIDI notes do nothing while the song plays.
    inputDevice->ClearMidiNotes();
    return;
  }

  EditorStep();
  if (currentRow >= songLengthRows) currentRow = 0;
  if (currentRow < 0) currentRow = songLengthRows - kPatternRows;
  ApplySpinners();
}

}  // namespace

int c_SoundEngine::Create() {
  uiFont = LoadFont(u"pithfont.png", false);
  AddFieldGlyphs(uiFont);
  SetFont(uiFont);
  buttonImage = LoadImage(kButtonImageFile, defaultImageFlags);
  if (buttonImage == nullptr) {
    PrintLine(u"Cannot load the image " + String(kButtonImageFile));
    std::exit(-1);
  }
  LoadLiveWaveforms();
  BuildBlankSong();
  updateRate = kUpdateRate;
  currentGame->ChangeUpdateRate(updateRate);
  cursorRow = 1;
  cursorColumn = 1;
  for (int& entry : orderList) entry = 0;
  statusText = u"Standby...";
  SongMatchesFile();
  StartAutosave(updateRate);
  LoadRememberedSettings();
  StartSpeech();
  ApplyStartZoom();
  OpenStartSong();
  OfferRecovery();
  StartNewHistory();
  StartAudioThread();
  return 0;
}

int c_SoundEngine::Update() {
  SpeechKeysStep();
  if (!UpdateAudioExport()) {  // an export's updates belong to it alone
    HandleCloseRequest();
    UpdateSteps();
  } else {
    inputDevice->ClearMidiNotes();  // like the keys meanwhile, they do nothing
  }
  ShowSoundDeviceChanges();
  UpdateLevelMeters();
  RecordSongChanges();
  TrackSongChanges();
  AutosaveStep();
  // Every edit of this update is heard from the next tick; a transport
  // that left Playing stops the song.
  PublishLiveSong();
  SyncLivePlayback(voiceEnable, transportState == kPlaying);
  SpeakChanges();
  return 0;
}

int c_SoundEngine::Render() {
  RenderScreen();
  return 0;
}

bool c_SoundEngine::QuitRequested() { return QuitRequestedByWindow(); }

void c_SoundEngine::Stopping() { KeepUnsavedChanges(); }
