// The tracker application: its three hooks over the song model, the player,
// the editor state and the screen.
//
// Create ends by reading the remembered settings (ui/remembered_settings.h)
// and zooming the window (ui/window_zoom.h), then the song named on the
// command line and the offer to restore unsaved changes of the last run
// (ui/autosave.h).
//
// Update, once per update on the main thread: while an export runs only its
// step (ui/audio_export.h; waiting MIDI notes are dropped); else first a
// pending close question (ui/save_question.h); while Playing one player tick;
// the voice switches, the layout switch, the help page (ui/help_page.h), the
// zoom keys (ui/window_zoom.h), the follow keys (ui/playback_keys.h), the
// edit switch, undo and redo (ui/edit_history.h), Ctrl + Q (ui/block_keys.h)
// and the play switch (ui/playback_keys.h); while Playing with follow off
// the cursor and editing steps (EditWhilePlaying); then, in Editing and
// Standby only, the editor steps, in this order:
//   - where the cursor is          (ui/block_selection.h)
//   - the file name field          (ui/text_fields.h)
//   - the description field        (ui/text_fields.h)
//   - "home"
//   - save (F11, Ctrl + S or "save"; without a name it starts the name field)
//   - load (F12, Ctrl + O or "load"; over unsaved changes it asks first)
//   - the preview set-up           (ui/preview_voice.h)
//   - the order list               (ui/pattern_editor.h)
//   - the cursor keys              (ui/pattern_editor.h)
//   - Enter plays the cursor's line (ui/playback_keys.h)
//   - the mouse in the pattern     (ui/pattern_editor.h)
//   - the selection                (ui/block_selection.h)
//   - the block keys and Ctrl + N  (ui/block_keys.h)
//   - the typed character          (ui/pattern_editor.h; the piano keys by position
//                                   in the position layout: ui/note_sources.h)
//   - the volume digit             (ui/pattern_editor.h)
//   - copy and paste track         (ui/pattern_editor.h)
//   - note entry and its preview   (ui/pattern_editor.h, ui/preview_voice.h)
//   - the MIDI note, in an update without a typed character (ui/note_sources.h)
//   - the preview step             (ui/preview_voice.h)
// then the cursor line's wrap and the spinners (ui/controls.h); last, in
// every state, the edit history's record of what changed
// (ui/edit_history.h), the tracking of unsaved changes
// (ui/unsaved_changes.h) and autosave (ui/autosave.h). The other headers
// call their steps by these names. QuitRequested and Stopping keep unsaved
// changes from being lost when the window closes or a stop signal arrives.
#pragma once

#include "shell/app.h"

class c_SoundEngine : public c_App {
 public:
  int Create() override;
  int Update() override;
  int Render() override;
  bool QuitRequested() override;
  void Stopping() override;
};

// Start values of the editor state, before Create runs.
void InitEditorGlobals();

// The start-up hooks of the tracker process: the application's globals in
// their order (song, voices, editor), and the one application object.
void InitTrackerGlobals();
void CreateTracker();

// Before the window opens: checks that the data folder holds every file the
// tracker loads (false, after one line on stderr naming what is missing and
// where it looked), then copies songs from the old place once.
bool PrepareTrackerFolders();
