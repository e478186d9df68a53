// The two text fields of the tracker: the song file name (up to 32
// characters) and the current instrument's description (up to 21, padded
// with spaces on Enter). While either takes typed characters the transport is
// held in Standby. The file name field and the description field steps of
// the editor (listed in ui/sound_engine.h), main thread only.
#pragma once

constexpr int kFileNameLimit = 32;
constexpr int kDescriptionLimit = 21;

// The 51 characters a text field accepts: "üäö abcdefghijklmnopqrstuvwxyz!-._()&+[]/1234567890".
bool IsAllowedNameChar(int c);

void EditFileNameField();
// Typed characters go into the song file name from the next update on, as
// after a click on the field.
void StartFileNameEntry();
void EditDescriptionField();
