// The preview voice: every note typed into a note field is played at once
// with the current instrument on the channels of the cursor's voice (v and
// v + 4), and a per-update step shapes gain and pitch of all eight channels
// the way the player does (envelope, envelope-to-pitch, arpeggio, PWM sweep).
// Editor steps of c_SoundEngine::Update (listed in ui/sound_engine.h;
// Editing and Standby only), main thread only.
#pragma once

// The preview set-up step: waveform pair and PWM of the current instrument.
void SetUpPreview();
// Restarts envelope, arpeggio and sweep counters.
void RestartPreviewEnvelope();
// The note preview inside the note entry step: plays key in octave 0..3 on voice v.
void PreviewNote(char16_t key, int voice, int octave);
// The preview step.
void StepPreview();
