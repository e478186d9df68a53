// The two text fields of the tracker: the song file name (up to 32
// characters) and the current instrument's description (up to 21, padded
// with spaces on Enter). While either takes typed characters the transport is
// held in Standby. The file name field and the description field steps of
// the editor (listed in ui/sound_engine.h), main thread only.
#pragma once

class c_Font;

constexpr int kFileNameLimit = 32;
// The glyphs of ä, ö and ü, which the screen font (codes 32..127) lacks.
constexpr char16_t kFieldGlyphsFile[] = u"pithfont_umlauts.png";
constexpr int kDescriptionLimit = 21;

// The 51 characters a text field accepts: "üäö abcdefghijklmnopqrstuvwxyz!-._()&+[]/1234567890".
bool IsAllowedNameChar(int c);

// Adds the glyphs of ä, ö and ü from kFieldGlyphsFile to font (the screen
// font), so that every character a field takes is drawn. From Create.
void AddFieldGlyphs(c_Font* font);

// Capitals typed into either field are taken as their small letters.
void EditFileNameField();
// Typed characters go into the song file name from the next update on, as
// after a click on the field.
void StartFileNameEntry();
void EditDescriptionField();
