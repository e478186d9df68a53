// The preview voice: every note typed into a note field is played at once
// with the current instrument on the channels of the cursor's voice (v and
// v + 4), and a per-update step shapes gain and pitch of all eight channels
// the way the player does (envelope, envelope-to-pitch, arpeggio, PWM sweep).
// Steps of the editor step (Editing and Standby only), main thread only.
#pragma once

// Editor step 6: waveform pair and PWM of the current instrument.
void SetUpPreview();
// Restarts envelope, arpeggio and sweep counters.
void RestartPreviewEnvelope();
// Note preview inside editor step 12: plays key on voice v.
void PreviewNote(char16_t key, int voice);
// Editor step 13.
void StepPreview();
