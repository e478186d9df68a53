/*
 * Keeps the one process-wide sound setting, converts it to and from its name, and builds the file
 * names of the wave tables that belong to a sample. Parsing compares against the same names that
 * are given out, so the two directions cannot disagree.
 */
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

// The match is exact, including case. For an unknown name *quality is not written, so the caller's
// earlier value stands.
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

namespace {

// `path` with its ".wav" ending replaced by "." + `ending` + ".wav".
String TablePath(const String& path, const std::string& ending) {
  const String wav = u".wav";
  // The length is tested first because the unsigned subtraction would wrap for a path shorter than
  // four characters.
  if (path.size() < wav.size() || path.compare(path.size() - wav.size(), wav.size(), wav) != 0)
    return String();
  return path.substr(0, path.size() - wav.size()) + u"." + FromLatin1(ending) + wav;
}

}  // namespace

// i indexes kCleanHarmonics unchecked, so it must lie from 0 to kCleanTables - 1; 2 picks 18 and
// gives "ramp_64.clean18.wav".
String CleanTablePath(const String& path, int i) {
  return TablePath(path, "clean" + std::to_string(kCleanHarmonics[i]));
}

String ChipTablePath(const String& path, int i) {
  return TablePath(path, "chip" + std::to_string(kChipTableFrames[i]));
}
