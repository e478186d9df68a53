/*
 * Turns cell characters, numbers and interface texts into the words that speech reads out. The
 * functions keep no state, so the same arguments give the same text. Small helpers settle how a
 * digit, a marker or padding reads, and the cell, place and panel texts are put together from
 * them. Values outside the expected range still give a text, such as "unknown note" or a two-digit
 * number, where a table lookup would otherwise run past its end.
 */
#include "ui/spoken_text.h"

#include "song/song.h"
#include "ui/screen.h"

namespace {

const char16_t* const kPitchNames[12] = {u"C", u"C sharp", u"D", u"D sharp", u"E", u"F", u"F sharp",
                                         u"G", u"G sharp", u"A", u"A sharp", u"B"};

// One hexadecimal digit, as the panel's one-digit fields read.
String HexDigits(int n) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  // Only 0 to 15 index the table; a speed of 16 goes on to Hex2 and reads "10".
  if (n >= 0 && n < 16) return String(1, kDigits[n]);
  return Hex2(n);
}

char16_t UpperDigit(char16_t c) {
  return c >= u'a' && c <= u'f' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The empty note counts as a marker too, which is why an empty cell is read without an instrument.
bool IsMarker(char16_t note) {
  return note == u'.' || note == u'<' || note == u'+' || note == u'#' || note == u'-';
}

String WithoutPadding(const String& text) {
  // Blank and empty texts both give npos here and become an empty string, which callers test for
  // to leave the words out or say "blank".
  size_t end = text.find_last_not_of(u' ');
  return end == String::npos ? String() : text.substr(0, end + 1);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

String SpokenNote(char16_t note, char16_t octave) {
  switch (note) {
    case u'.': return u"empty";
    case u'<': return u"note off";
    case u'+': return u"slide down";
    case u'#': return u"slide up";
    case u'-': return u"pattern end";
    default: break;
  }
  // The octave digit is checked before it is used as a number; markers have returned by now, so
  // their octave does not matter.
  if (octave < u'0' || octave > u'3') return u"unknown note";
  for (int j = 0; kNoteKeys[j]; ++j) {
    if (kNoteKeys[j] != note) continue;
    // The key's index counts semitones from the octave digit's C and may pass 11. Key 'q' is at
    // index 12, so with octave '2' it gives 2 * 12 + 12 = 36, spoken as C (36 % 12 = 0) and 3 (36
    // / 12).
    const int n = (octave - u'0') * 12 + j;
    return String(kPitchNames[n % 12]) + u" " + static_cast<char16_t>(u'0' + n / 12);
  }
  return u"unknown note";
}

String SpokenVolume(char16_t volume) { return u"volume " + String(1, UpperDigit(volume)); }

String SpokenCell(const CellChars& cell) {
  String text = SpokenNote(cell.note, cell.octave);
  if (IsMarker(cell.note)) {
    // A volume of '0' on a marker is left out, while a real note says its volume even when it is
    // 0.
    if (cell.volume != u'0') text += u", " + SpokenVolume(cell.volume);
    return text;
  }
  return text + u", " + SpokenVolume(cell.volume) + u", instrument " +
         String(1, UpperDigit(cell.instrument));
}

String LinePrefix(int line) { return u"line " + Hex2(line) + u", "; }

String VoicePrefix(int voice) { return u"voice " + HexDigits(voice) + u", "; }

String SpokenPosition(int position, int pattern) {
  return u"position " + Hex2(position) + u", pattern " + Hex2(pattern);
}

String SpokenSelection(int firstLine, int lastLine, int firstVoice, int lastVoice) {
  String text = u"selected ";
  text += firstLine == lastLine ? u"line " + Hex2(firstLine)
                                : u"lines " + Hex2(firstLine) + u" to " + Hex2(lastLine);
  text += firstVoice == lastVoice
              ? u", voice " + HexDigits(firstVoice)
              : u", voices " + HexDigits(firstVoice) + u" to " + HexDigits(lastVoice);
  return text;
}

String SpokenTransport(int state) {
  switch (state) {
    case kPlaying: return u"playing";
    case kEditing: return u"editing";
    default: return u"standby";
  }
}

String SpokenInstrument(int instrument, const String& description) {
  String text = u"instrument " + HexDigits(instrument);
  String words = WithoutPadding(description);
  return words.empty() ? text : text + u", " + words;
}

String SpokenPanelValue(PanelValue which, int value) {
  switch (which) {
    case PanelValue::kOctave: return u"octave " + HexDigits(value);
    case PanelValue::kSpeed: return u"speed " + HexDigits(value);
    case PanelValue::kLength: return u"length " + Hex2(value);
    case PanelValue::kWav: return u"WAV " + HexDigits(value);
    case PanelValue::kPwm: return u"PWM " + HexDigits(value);
    case PanelValue::kSwp: return u"SWP " + HexDigits(value);
    case PanelValue::kEnv: return u"ENV " + Hex2(value);
    case PanelValue::kE2p: return u"E2P " + HexDigits(value);
    case PanelValue::kArp: return u"ARP " + Hex2(value);
    case PanelValue::kSpd: return u"SPD " + HexDigits(value);
    case PanelValue::kAmt: return u"AMT " + HexDigits(value);
  }
  // Reached only with a value outside the enum, as each enumerator returns above; the empty text
  // is then not spoken.
  return String();
}

String SpokenChar(char16_t c) {
  switch (c) {
    case u' ': return u"space";
    case u'.': return u"dot";
    case u'-': return u"dash";
    case u'_': return u"underscore";
    case u'/': return u"slash";
    case u'!': return u"exclamation mark";
    case u'(': return u"left bracket";
    case u')': return u"right bracket";
    case u'[': return u"left square bracket";
    case u']': return u"right square bracket";
    case u'&': return u"and";
    case u'+': return u"plus";
    default: return String(1, c);
  }
}

String SpokenFieldText(const String& text) {
  String words = WithoutPadding(text);
  return words.empty() ? String(u"blank") : words;
}

bool IsNewStatus(const String& previous, const String& next) {
  // Digits are dropped wherever they stand, so a change in their number does not count either:
  // "Exporting 9%" and "Exporting 10%" both become "Exporting %".
  String a, b;
  for (char16_t c : previous)
    if (!IsDigit(c)) a += c;
  for (char16_t c : next)
    if (!IsDigit(c)) b += c;
  return a != b;
}

String SpokenDialog(const String& title, const String& text) {
  // rfind with position 0 tests for a prefix. Titles are told apart by their wording, so a
  // reworded dialog title falls through to the last line and is read by its own text.
  if (title.rfind(u"Save the Song", 0) == 0) return u"Save song";
  if (title.find(u"to Load") != String::npos) return u"Load song";
  if (title.rfind(u"Export", 0) == 0) return u"Export";
  if (title == u"File Operation") return u"Save song, " + text;  // F11's question
  return text.empty() ? title : text;
}
