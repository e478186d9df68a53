// Keeping unsaved changes when the tracker ends without a save: autosave
// every 30 seconds while there are unsaved changes, a recovery file when a
// stop signal ends the process or it crashes, and the offer to restore the
// newest one at the next start ("KVTR was closed with unsaved changes last
// time. Restore them?"). Files and the marker: storage/recovery_files.h.
// Main thread, except RescueUnsavedChanges (a forked child after a crash).
#pragma once

constexpr int kAutosaveSeconds = 30;

// From Create: the interval in updates at the given rate. The environment
// variable KVTR_AUTOSAVE_SECONDS (a positive number) replaces the 30 s.
void StartAutosave(int updatesPerSecond);
// End of every update: writes a recovery file when one is due, the song has
// unsaved changes and it changed since the last one. The update only copies
// the song; the file is written on a thread of its own so that a slow disk
// does not hold up the sound. A failure prints one line on stderr, shows
// "Autosave failed!" and a message with the reason (once, until a write
// succeeds again) and is tried again at the next due time.
void AutosaveStep();

// Writes the song to a new recovery file, keeps the newest 20 and sets the
// marker. False (one line on stderr) when it cannot.
bool WriteRecoveryFile();

// Autosave writes its file on a thread of its own; this waits for a write
// still running and reports its failure as AutosaveStep says.
void FinishAutosave();
// The song needs no recovery any more (saved, or changes discarded): the
// marker goes, the recovery files stay.
void ForgetRecovery();

// From Create: when the last run left unsaved changes, asks whether to
// restore them. OK loads the newest readable recovery file, keeps its
// song's name in the name field and counts as unsaved ("Recovered...");
// Cancel starts with the new song and does not ask about those files again.
void OfferRecovery();

// A stop signal ends the process: a recovery file when anything is unsaved.
void KeepUnsavedChanges();
// After a crash, in a forked child: the same, as far as the memory allows.
void RescueUnsavedChanges();
