// The status line when the output device goes away and comes back: "Sound
// device lost" for as long as it is gone (the transport's own status would
// otherwise hide it while a song plays on unheard), then "Sound device back"
// for three seconds. Called by c_SoundEngine::Update after the editor's
// steps; main thread only (it reads what the audio thread publishes).
#pragma once

void ShowSoundDeviceChanges();
