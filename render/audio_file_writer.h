// Writes mono float samples to an audio file through libsndfile: the format
// follows the file's ending (.wav PCM or float, .flac, .ogg Vorbis, .mp3
// MPEG layer III), case ignored; WAV and FLAC hold 16 bits by default, 24 on
// request, and WAV also 32-bit float. A loop, when given, is written as the
// file type carries it (see loop_metadata.h). The samples go to a temporary file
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

#include "render/export_options.h"

struct sf_private_tag;

enum class AudioFileType { kWav, kFlac, kOgg, kMp3 };

struct AudioFileOptions {
  SampleFormat format = SampleFormat::k16;
  bool hasLoop = false;
  LoopPoints loop;
};

// Why `options` do not fit the type of `path` ("" when they do): a sample
// format other than 16 bits needs WAV or FLAC (32-bit float WAV only), a
// loop needs WAV, FLAC or Ogg.
std::string AudioFileOptionsProblem(const std::string& path, const AudioFileOptions& options);

// The type named by the path's ending; false for any other ending.
bool AudioFileTypeOfPath(const std::string& path, AudioFileType* type);

class AudioFileWriter {
 public:
  // Creates the temporary file and its header. Null with a reason ("<why>")
  // when the folder cannot be written or the format refuses the rate.
  static std::unique_ptr<AudioFileWriter> Create(const std::string& target, int rate,
                                                 std::string* error) {
    return Create(target, rate, AudioFileOptions(), error);
  }
  static std::unique_ptr<AudioFileWriter> Create(const std::string& target, int rate,
                                                 const AudioFileOptions& options,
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
  AudioFileType type_ = AudioFileType::kWav;
  AudioFileOptions options_;
  sf_private_tag* file_ = nullptr;
  bool finished_ = false, committed_ = false;
};
