// Ctrl + Alt + Q steps the sound setting (audio/sound_quality.h) from clean
// to chip to classic and round again, says "Sound: <setting>" in the status
// line and remembers it (ui/remembered_settings.h). Notes started from then
// on play with it; notes already sounding finish as they began. Called by
// c_SoundEngine::Update in every transport state; main thread only.
#pragma once

void ApplySoundSwitch();
