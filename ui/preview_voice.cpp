#include "ui/preview_voice.h"

#include <cmath>

#include "audio/gxtk_audio.h"
#include "player/live_playback.h"
#include "ui/editor_state.h"

namespace {

// Channels in the order the player sets them: each primary, then its partner.
constexpr int kChannelOrder[] = {1, 5, 2, 6, 3, 7, 4, 8};

int NoteCodeOfLastKey() { return lastNoteKey.empty() ? 0 : NoteCodeOfKey(lastNoteKey[0]); }

}  // namespace

void SetUpPreview() {
  SelectWaveforms(LivePlayer().waveforms, CurrentInstrumentField(kWavField), previewSample,
                  previewPartnerSample);
  previewPwm = static_cast<float>(CurrentInstrumentField(kPwmField));
}

void RestartPreviewEnvelope() {
  previewEnvLevel = 0;
  previewPwmTick = 0;
  previewArpTick = 0;
}

void PreviewNote(char16_t key, int voice, int octave) {
  if (transportState == kStandby) RestartPreviewEnvelope();
  int n = NoteCodeOfKey(key);
  previewOctaveShift = octave - entryOctave;
  TriggerVoice(LivePlayer().audio, previewSample, previewPartnerSample,
               n - kUnitPitchNote + 12 * octave, octave, voice, previewPwm, 1);
}

void StepPreview() {
  int env = CurrentInstrumentField(kEnvField);
  int e2p = CurrentInstrumentField(kE2pField);
  int packed = CurrentInstrumentField(kSweepAmountField);

  // ENV 0 (an instrument the spinner has not clamped yet) ends the envelope at once.
  if (env != 0) {
    previewEnvLevel += 0.1f / static_cast<float>(env);
  } else {
    previewEnvLevel = 2;
  }
  float gain;
  if (previewEnvLevel > 1) {
    previewEnvLevel = 1;
    gain = 0;
  } else {
    gain = 1 - previewEnvLevel;
  }
  gxtkAudio* audio = LivePlayer().audio;
  for (int c = 1; audio && c <= 8; ++c) audio->SetChannelGain(c, gain);

  if (e2p != 0) previewE2pLevel = previewEnvLevel;

  previewArpSpeed = CurrentInstrumentField(kArpSpeedField);
  int amount = packed % 16;
  if (previewArpTick == 0) previewArpOffset = 0;
  if (previewArpTick == previewArpSpeed)
    previewArpOffset =
        static_cast<float>(CurrentInstrumentField(kArp1Field)) / kArpDivisor * amount;
  if (previewArpTick == 2 * previewArpSpeed)
    previewArpOffset =
        static_cast<float>(CurrentInstrumentField(kArp2Field)) / kArpDivisor * amount;

  int sweep = packed / 16;
  previewPwmTick += 1;
  previewPwmPeriod = 2 * sweep;
  if (previewPwmTick < sweep) {
    previewPwmDirection = 1;
  } else if (previewPwmTick > sweep) {
    previewPwmDirection = -1;
  }
  if (previewPwmTick == previewPwmPeriod) previewPwmTick = 0;
  if (previewPwmPeriod == 0) previewPwmDirection = 1;

  // The entry octave is read here, so the preview follows the octave spinner.
  int octave = entryOctave + previewOctaveShift;
  float exponent =
      static_cast<float>(NoteCodeOfLastKey() - kUnitPitchNote + 12 * octave) + previewArpOffset;
  float p = static_cast<float>(std::pow(kPitchBase, static_cast<double>(exponent)));
  float drop = static_cast<float>(e2p) * previewE2pLevel;
  for (int c : kChannelOrder) {
    float rate = c <= 4 ? p - drop : previewPwm / kPwmDivisor * previewPwmDirection + p - drop;
    if (audio) audio->SetChannelPitch(c, rate);
  }

  previewArpTick += 1;
  if (previewArpTick == 3 * previewArpSpeed) previewArpTick = 0;
}
