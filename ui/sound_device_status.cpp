/*
 * Each update that finds the device gone rewrites the status text; its return starts a countdown
 * in updates, which a new loss clears.
 */
#include "ui/sound_device_status.h"

#include "player/live_playback.h"
#include "song/song.h"
#include "ui/editor_state.h"

namespace {

constexpr int kBackNoticeUpdates = 3 * kUpdateRate;

// A device present at the first update is not announced as back.
bool wasConnected = true;
int backNoticeLeft = 0;

}  // namespace

void ShowSoundDeviceChanges() {
  const bool connected = SoundDeviceConnected();
  if (connected != wasConnected) {
    wasConnected = connected;
    backNoticeLeft = connected ? kBackNoticeUpdates : 0;
  }
  if (!connected) {
    statusText = u"Sound device lost";
  } else if (backNoticeLeft > 0) {
    --backNoticeLeft;
    statusText = u"Sound device back";
  }
}
