/*
 * Turns the state text into the tracker's settings and back. LoadRememberedSettings parses the
 * text and puts the results into followPlayback, layoutIndex, layoutName, the sound quality and
 * rememberedZoom; RememberSettings rebuilds the whole text from the current values, so a value has
 * to be changed first and written afterwards. Parsing is all or nothing: after one bad line no
 * value of the text is used.
 */
#include "ui/remembered_settings.h"

#include <cstdio>
#include <string>

#include "audio/sound_quality.h"
#include "shell/game.h"
#include "shell/window_zoom.h"
#include "storage/text_file.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/playback_keys.h"
#include "ui/spoken_tracker.h"

namespace {

const String kFirstLine = u"kvtr settings";
const String kLayoutName = u"layout";
const String kZoomName = u"zoom";
const String kFollowName = u"follow";
const String kSoundName = u"sound";
// Both limits have to stay single digits: ZoomOf accepts one character and FormatSettings writes
// one.
constexpr int kMinZoom = kMinWindowZoom, kMaxZoom = kMaxWindowZoom;

int rememberedZoom = 0;

// Quoted for a message, cut short so one damaged line stays one line.
String Quoted(const String& text) {
  constexpr size_t kShown = 40;
  return u"\"" + text.substr(0, kShown) + (text.size() > kShown ? u"...\"" : u"\"");
}

// "1".."4" -> 1..4, anything else 0.
int ZoomOf(const String& value) {
  // The length is tested first, so "12" gives 0 instead of being read as 1, and value[0] is not
  // read for an empty value.
  if (value.size() != 1 || value[0] < u'0' + kMinZoom || value[0] > u'0' + kMaxZoom) return 0;
  return value[0] - u'0';
}

// A text that is ignored as a whole, and why.
ParsedSettings Refused(const String& why) {
  // A fresh result, so values read before the bad line are dropped: "layout=US" followed by
  // "zoom=5" yields no layout.
  ParsedSettings refused;
  refused.problem = why;
  return refused;
}

void PrintError(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

ParsedSettings ParseSettings(const String& text) {
  ParsedSettings parsed;
  if (text.empty()) return parsed;
  size_t start = 0;
  bool first = true;
  // A text ending in a line break gets one more pass with an empty line, which is skipped. Without
  // a final break, start ends up one past text.size() and the loop stops.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    String line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kFirstLine) return Refused(u"not a settings text");
      continue;
    }
    if (line.empty()) continue;
    size_t equals = line.find(u'=');
    if (equals == String::npos) return Refused(u"unreadable line " + Quoted(line));
    String name = line.substr(0, equals), value = line.substr(equals + 1);
    if (name == kLayoutName) {
      if (LayoutIndexOf(value) < 0) return Refused(u"unknown layout " + Quoted(value));
      parsed.layout = value;
    } else if (name == kFollowName) {
      if (value != u"on" && value != u"off")
        return Refused(u"follow " + Quoted(value) + u" is not on or off");
      parsed.follow = value == u"on" ? 1 : 0;
    } else if (name == kZoomName) {
      parsed.zoom = ZoomOf(value);
      if (parsed.zoom == 0) return Refused(u"zoom " + Quoted(value) + u" is not 1 to 4");
    } else if (name == kSoundName) {
      // Only the name is checked here; the quality is discarded, and LoadRememberedSettings parses
      // the name again.
      SoundQuality quality;
      if (!ParseSoundQuality(EncodeUtf8(value), &quality))
        return Refused(u"unknown sound " + Quoted(value));
      parsed.sound = value;
    }
  }
  return parsed;
}

String FormatSettings(const String& layout, int zoom, const String& sound) {
  String text = kFirstLine + u"\n" + kLayoutName + u"=" + layout + u"\n";
  if (zoom >= kMinZoom && zoom <= kMaxZoom)
    text += kZoomName + u"=" + static_cast<char16_t>(u'0' + zoom) + u"\n";
  if (!sound.empty()) text += kSoundName + u"=" + sound + u"\n";
  return text;
}

void LoadRememberedSettings() {
  ParsedSettings parsed = ParseSettings(currentGame->LoadStateText());
  if (!parsed.problem.empty()) {
    PrintError("kvtr: ignoring the settings in " + StateFilePath() + " (" +
               EncodeUtf8(parsed.problem) + "); starting with the defaults");
  }
  // After a refusal the fields still hold their start values, so the steps below leave layout and
  // follow alone and set the default sound.
  rememberedZoom = parsed.zoom;
  if (parsed.follow >= 0) followPlayback = parsed.follow == 1;
  if (!parsed.layout.empty()) {
    layoutIndex = LayoutIndexOf(parsed.layout);
    layoutName = parsed.layout;
  }
  SoundQuality quality = kDefaultSoundQuality;
  if (!parsed.sound.empty()) ParseSoundQuality(EncodeUtf8(parsed.sound), &quality);
  SetSoundQuality(quality);
}

void RememberSettings() {
  // The default sound is not written, as no zoom is before one is chosen.
  const SoundQuality quality = CurrentSoundQuality();
  const String sound =
      quality == kDefaultSoundQuality ? String() : FromLatin1(SoundQualityName(quality));
  // Appended after FormatSettings, whose text ends in a line break, so this starts a line of its
  // own.
  const String follow = followPlayback ? String() : kFollowName + u"=off\n";
  if (currentGame->SaveStateText(FormatSettings(layoutName, rememberedZoom, sound) + follow +
                                 SpeechSettingsLines()) != 0)
    PrintError("kvtr: cannot write the settings to " + StateFilePath());
}

void RememberFollow(bool) { RememberSettings(); }

int RememberedZoom() { return rememberedZoom; }

void RememberZoom(int zoom) {
  if (zoom < kMinZoom) zoom = kMinZoom;
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  // Compared after the limits are applied: with 4 remembered, a request for 6 writes nothing.
  if (zoom == rememberedZoom) return;
  rememberedZoom = zoom;
  RememberSettings();
}
