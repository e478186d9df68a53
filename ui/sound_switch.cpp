/*
 * On its key, sets the quality after the current one, names it in the status line and has the
 * settings remembered.
 */
#include "ui/sound_switch.h"

#include "audio/sound_quality.h"
#include "song/song.h"
#include "ui/controls.h"
#include "ui/editor_state.h"
#include "ui/remembered_settings.h"

void ApplySoundSwitch() {
  if (!ControlAltKeyHit('Q')) return;
  const SoundQuality next = NextSoundQuality(CurrentSoundQuality());
  SetSoundQuality(next);
  statusText = u"Sound: " + FromLatin1(SoundQualityName(next));
  RememberSettings();
}
