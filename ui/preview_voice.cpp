#include "ui/preview_voice.h"

#include "player/live_playback.h"
#include "ui/editor_state.h"
#include "ui/playback_keys.h"

namespace {

// The current instrument's waveform pair and PWM, as the set-up step found
// them in this update.
int previewWav = 0;

int NoteCodeOfLastKey() { return lastNoteKey.empty() ? 0 : NoteCodeOfKey(lastNoteKey[0]); }

// What the preview plays with, from the editor's state now. The entry
// octave is read here, so the preview follows the octave spinner.
PreviewSettings CurrentSettings() {
  PreviewSettings s;
  s.env = CurrentInstrumentField(kEnvField);
  s.e2p = CurrentInstrumentField(kE2pField);
  s.sweepAmount = CurrentInstrumentField(kSweepAmountField);
  s.arpSpeed = CurrentInstrumentField(kArpSpeedField);
  s.arp1 = CurrentInstrumentField(kArp1Field);
  s.arp2 = CurrentInstrumentField(kArp2Field);
  s.noteCode = NoteCodeOfLastKey();
  s.octave = entryOctave + previewOctaveShift;
  s.pwm = previewPwm;
  return s;
}

// Sends the settings when they changed since the last ones sent.
void SendSettings() {
  static PreviewSettings sent;
  static bool sentOnce = false;
  const PreviewSettings now = CurrentSettings();
  if (sentOnce && now == sent && Live().threaded()) return;
  LiveCommand command;
  command.kind = LiveCommand::kPreviewSettings;
  command.preview = now;
  if (Live().Send(command)) {
    sent = now;
    sentOnce = true;
  }
}

}  // namespace

void SetUpPreview() {
  previewWav = CurrentInstrumentField(kWavField);
  previewPwm = static_cast<float>(CurrentInstrumentField(kPwmField));
}

void RestartPreviewEnvelope() {
  LiveCommand command;
  command.kind = LiveCommand::kRestartPreview;
  Live().Send(command);
}

void PreviewNote(char16_t key, int voice, int octave) {
  if (InRecordingStep()) return;  // the song's own voice plays it (ui/playback_keys.h)
  if (transportState == kStandby) RestartPreviewEnvelope();
  const int n = NoteCodeOfKey(key);
  previewOctaveShift = octave - entryOctave;
  SendSettings();
  LiveCommand command;
  command.kind = LiveCommand::kPreviewNote;
  command.a = n - kUnitPitchNote + 12 * octave;
  command.b = octave;
  command.c = voice;
  command.d = previewWav;
  Live().Send(command);  // a full queue drops the note (counted)
}

void StepPreview() {
  SendSettings();
  Live().StepPreviewIfIdle();
}
