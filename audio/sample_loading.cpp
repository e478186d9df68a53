// Audio files into OpenAL buffers: the device's CreateSample and FillSample,
// and the application's LoadSoundFile.
#include <AL/al.h>

#include <utility>

#include "audio/audio_decoder.h"
#include "audio/gxtk_audio.h"
#include "audio/sound.h"
#include "audio/sound_quality.h"
#include "storage/paths.h"

namespace {

ALenum FormatOf(const DecodedAudio& audio) {
  if (audio.bytesPerSample == 1 && audio.channels == 1) return AL_FORMAT_MONO8;
  if (audio.bytesPerSample == 1 && audio.channels == 2) return AL_FORMAT_STEREO8;
  if (audio.bytesPerSample == 2 && audio.channels == 1) return AL_FORMAT_MONO16;
  if (audio.bytesPerSample == 2 && audio.channels == 2) return AL_FORMAT_STEREO16;
  return 0;  // refused by OpenAL: the sample loads but stays silent
}

}  // namespace

// The caller owns the sample returned. When the file cannot be decoded, the new sample is deleted
// and null comes back, so no half-filled one escapes.
gxtkSample* gxtkAudio::CreateSample(const String& path) {
  FlushDiscarded();
  gxtkSample* sample = new gxtkSample();
  if (!FillSample(sample, path)) {
    delete sample;
    return nullptr;
  }
  return sample;
}

// Decoding comes before ReleaseBuffer, so a file that fails to decode leaves the sample with the
// sound it had. Without live_ no OpenAL call is made here: the buffer becomes 0 and the result is
// still true.
bool gxtkAudio::FillSample(gxtkSample* sample, const String& path) {
  if (!sample) return false;
  DecodedAudio audio;
  if (!DecodeAudioFile(path, audio)) return false;
  sample->ReleaseBuffer();
  ALuint buffer = 0;
  if (live_) {
    alGenBuffers(1, &buffer);
    // The cast widens the first factor, so the whole product is worked out in 64 bits: 2 bytes x 2
    // channels x 44100 frames gives 176400 bytes.
    const long long size =
        static_cast<long long>(audio.bytesPerSample) * audio.channels * audio.length;
    alBufferData(buffer, FormatOf(audio), audio.data.data(), static_cast<ALsizei>(size),
                 audio.sampleRate);
  }
  sample->buffer = buffer;
  // The sound settings' tables beside the file, where there are any.
  std::vector<std::pair<String, unsigned*>> tables;
  for (int i = 0; i < kCleanTables; ++i)
    tables.push_back({CleanTablePath(path, i), &sample->cleanBuffers[i]});
  for (int i = 0; i < kChipTables; ++i)
    tables.push_back({ChipTablePath(path, i), &sample->chipBuffers[i]});
  // Tables are optional: an empty path or a failed decode skips that one, leaves its slot
  // unwritten and does not change the result.
  for (const auto& [tablePath, slot] : tables) {
    DecodedAudio table;
    if (!live_ || tablePath.empty() || !DecodeAudioFile(tablePath, table)) continue;
    alGenBuffers(1, slot);
    const long long size =
        static_cast<long long>(table.bytesPerSample) * table.channels * table.length;
    alBufferData(*slot, FormatOf(table), table.data.data(), static_cast<ALsizei>(size),
                 table.sampleRate);
  }
  return true;
}

// Null both when there is no audio device and when the sample could not be made.
c_Sound* LoadSoundFile(const String& path) {
  if (!audioDevice) return nullptr;
  gxtkSample* sample = audioDevice->CreateSample(MakeDataPath(path));
  return sample ? new c_Sound(sample) : nullptr;
}
