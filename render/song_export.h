// One export of the song in memory: the mix to the target file and, with
// stems, one more file per voice beside it ("OUT-voice1.wav" ... for
// "OUT.wav"), each voice rendered alone, so that the four add up to the mix.
// The files are rendered one after the other into temporary files and all
// renamed into place at the end, so a failed or cancelled export leaves no
// file under any of the names.
//
// The job runs in steps so that the tracker can keep its window alive
// (F4) and the command line can show progress. Main thread; owns its
// renderers and writers.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "render/audio_file_writer.h"
#include "render/song_renderer.h"

struct ExportRequest {
  std::string target;
  RenderSettings settings;
  bool stems = false;
};

// The file of voice v's stem: "-voice<v>" inserted before the target's
// ending.
std::string StemPath(const std::string& target, int voice);

class SongExport {
 public:
  // Prepares the first file. Null with a reason when the song is empty or a
  // file cannot be created.
  static std::unique_ptr<SongExport> Start(const ExportRequest& request, std::string* error);
  ~SongExport();  // removes every temporary file not yet renamed

  // Renders for about `budget`; false once the export has ended, either
  // complete (error() empty, files in place) or failed.
  bool Step(std::chrono::steady_clock::duration budget);
  // 0..1 over all files.
  double progress() const;
  // The file and the reason of a failure, as "<file>: <reason>"; "" so far.
  const std::string& error() const { return error_; }

 private:
  struct Output {
    std::string path;
    int soloVoice = 0;
    std::unique_ptr<AudioFileWriter> writer;
  };

  SongExport() = default;
  bool Open(Output& output);
  bool Fail(const std::string& path, const std::string& why);

  RenderSettings settings_;
  std::vector<Output> outputs_;
  size_t current_ = 0;
  std::unique_ptr<SongRenderer> renderer_;
  int64_t framesPerFile_ = 0;
  std::vector<float> buffer_;
  std::string error_;
  bool ended_ = false;
};
