#include "audio/sound_quality.h"

#include <string>

namespace {

SoundQuality current = kDefaultSoundQuality;

}  // namespace

const char* SoundQualityName(SoundQuality quality) {
  switch (quality) {
    case SoundQuality::kClean: return "clean";
    case SoundQuality::kChip: return "chip";
    case SoundQuality::kClassic: return "classic";
  }
  return "clean";
}

bool ParseSoundQuality(const std::string& name, SoundQuality* quality) {
  for (SoundQuality q : {SoundQuality::kClean, SoundQuality::kChip, SoundQuality::kClassic}) {
    if (name != SoundQualityName(q)) continue;
    *quality = q;
    return true;
  }
  return false;
}

SoundQuality NextSoundQuality(SoundQuality quality) {
  switch (quality) {
    case SoundQuality::kClean: return SoundQuality::kChip;
    case SoundQuality::kChip: return SoundQuality::kClassic;
    case SoundQuality::kClassic: return SoundQuality::kClean;
  }
  return kDefaultSoundQuality;
}

SoundQuality CurrentSoundQuality() { return current; }

void SetSoundQuality(SoundQuality quality) { current = quality; }

String ChipTablePath(const String& path, int i) {
  const String clean = SoundQualityTablePath(path, SoundQuality::kClean);
  if (clean.empty()) return clean;
  const String ending = u".clean.wav";
  return clean.substr(0, clean.size() - ending.size()) + u".chip" +
         FromLatin1(std::to_string(kChipTableFrames[i])) + u".wav";
}

String SoundQualityTablePath(const String& path, SoundQuality quality) {
  const String ending = u".wav";
  if (quality == SoundQuality::kClassic || path.size() < ending.size() ||
      path.compare(path.size() - ending.size(), ending.size(), ending) != 0)
    return String();
  return path.substr(0, path.size() - ending.size()) + u"." +
         FromLatin1(SoundQualityName(quality)) + ending;
}
