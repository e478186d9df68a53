// Writes mono float samples to an audio file through libsndfile: the format
// follows the file's ending (.wav 16-bit PCM, .flac 16-bit, .ogg Vorbis,
// .mp3 MPEG layer III), case ignored. The samples go to a temporary file
// beside the target ("." + name + ".XXXXXX"), which Commit renames into
// place, so a failed or abandoned write never leaves a file, whole or half,
// under the target's name. 16-bit formats clip what lies beyond full scale;
// the lossy encoders take it as it is.
//
// Used by the export job, main thread. Owns the temporary file: the
// destructor removes it unless it was committed.
#pragma once

#include <memory>
#include <string>

struct sf_private_tag;

enum class AudioFileType { kWav, kFlac, kOgg, kMp3 };

// The type named by the path's ending; false for any other ending.
bool AudioFileTypeOfPath(const std::string& path, AudioFileType* type);

class AudioFileWriter {
 public:
  // Creates the temporary file and its header. Null with a reason ("<why>")
  // when the folder cannot be written or the format refuses the rate.
  static std::unique_ptr<AudioFileWriter> Create(const std::string& target, int rate,
                                                 std::string* error);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // False when not every frame was written (disk full, file too large).
  bool Write(const float* frames, int count);
  // Completes the file; false when that fails (the file is then removed).
  bool Finish();
  // Renames the finished file to the target.
  bool Commit();
  const std::string& error() const { return error_; }
  const std::string& target() const { return target_; }

 private:
  AudioFileWriter() = default;
  bool Fail(const std::string& why);

  std::string target_, temporary_, error_;
  sf_private_tag* file_ = nullptr;
  bool finished_ = false, committed_ = false;
};
