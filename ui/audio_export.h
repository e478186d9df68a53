// F4 in the tracker: the song in memory to an audio file. Stops playback,
// asks for the file with a save chooser in the songs folder (the song's
// name with ".wav" proposed), then renders a little in every update so the
// window keeps repainting, with "Exporting NN%" in the status line. Escape
// cancels. Ends with "Exported..." or "Export Failed!"; the song, the
// position and the editor state are as before. The file is the one
// `kvtr render SONG -o OUT` writes for the same song saved to disk.
//
// Also the song file named on the tracker's command line, loaded once the
// tracker has been created. Called by c_SoundEngine's hooks, main thread.
#pragma once

#include <string>

// Runs at the start of Update: true when the update belongs to the export
// (F4 was hit, or an export is running), so nothing else may run in it.
bool UpdateAudioExport();
// True while an export runs.
bool AudioExportRunning();

// The song file to load after Create ("" for none).
void SetStartSong(const std::string& path);
// Loads it: status "File Loaded...", or "Loading Failed!" and the new song.
void OpenStartSong();
