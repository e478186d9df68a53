// One export of the song in memory: the mix to the target file and, with
// stems, one more file per voice beside it ("OUT-voice1.wav" ... for
// "OUT.wav"), each voice rendered alone, so that the four add up to the mix.
// The files are rendered one after the other into temporary files and all
// renamed into place at the end, so a failed or cancelled export leaves no
// file under any of the names.
//
// The export options (export_options.h) apply to every file alike: with
// normalising, the mix is first rendered only to be measured (again, with
// the limiter, when its peaks need one), and the mix and the stems are all
// written with the gain curve found for the mix (gain_curve.h), so the
// stems still add up to it; a game loop cuts the same passes from each.
//
// The job runs in steps so that the tracker can keep its window alive
// (F4) and the command line can show progress. Main thread; owns its
// renderers and writers.
#pragma once

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_quality.h"
#include "render/audio_file_writer.h"
#include "render/export_options.h"
#include "render/gain_curve.h"
#include "render/loudness.h"
#include "render/song_renderer.h"

struct ExportRequest {
  std::string target;
  RenderSettings settings;
  bool stems = false;
  ExportOptions options;
  // kvtr render's --sound; the tracker's exports play as the tracker does.
  SoundQuality sound = kDefaultSoundQuality;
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
  // With normalising, once the measuring pass is over: the mix's loudness
  // and true peak before, and the gain every file gets.
  bool measured() const { return measured_; }
  double measuredLufs() const { return measuredLufs_; }
  double measuredTruePeakDbtp() const { return measuredPeak_; }
  double gainDb() const { return gainDb_; }
  // How far the limiter dips at most, in dB (0 when it never acts).
  double limitedDb() const { return 20.0 * std::log10(curve_.deepestDip()); }

 private:
  struct Output {
    std::string path;
    int soloVoice = 0;
    std::unique_ptr<AudioFileWriter> writer;
    bool measure = false;  // feeds meter_ instead of a file
  };

  SongExport() = default;
  bool Open(Output& output);
  bool Fail(const std::string& path, const std::string& why);

  // Hands rendered frames to the output, past the frames a game loop skips.
  bool Deliver(Output& output, float* frames, int count);
  void EndMeasuring();

  RenderSettings settings_;
  ExportOptions options_;
  AudioFileOptions fileOptions_;
  int64_t skipFrames_ = 0, skipLeft_ = 0, delivered_ = 0;
  std::unique_ptr<LoudnessMeter> meter_;
  bool measured_ = false;
  double measuredLufs_ = 0, measuredPeak_ = 0, gainDb_ = 0;
  double limiterCeilingDb_ = 0;
  int measurePasses_ = 0;
  std::vector<float> blockPeaks_;  // of the mix before any gain
  GainCurve curve_;
  std::vector<Output> outputs_;
  size_t current_ = 0;
  std::unique_ptr<SongRenderer> renderer_;
  int64_t framesPerFile_ = 0;
  std::vector<float> buffer_;
  std::string error_;
  bool ended_ = false;
};
