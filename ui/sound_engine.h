// The tracker application: its three hooks over the song model, the player,
// the editor state and the screen.
#pragma once

#include "shell/app.h"

class c_SoundEngine : public c_App {
 public:
  int Create() override;
  int Update() override;
  int Render() override;
};

// Start values of the editor state, before Create runs.
void InitEditorGlobals();

// The start-up hooks of the tracker process: the application's globals in
// their order (song, voices, editor), and the one application object.
void InitTrackerGlobals();
void CreateTracker();
