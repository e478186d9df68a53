/*
 * Works through a list of outputs, each a full render of the song that ends in a file or in the
 * loudness meter. Start builds the list and opens the first entry; Step then renders chunks,
 * Deliver trims them and applies the gain curve, and at the end of an entry the next one is
 * opened. Measuring entries come before the files, so the curve in curve_ is settled before a file
 * is written. Finished writers wait in the list until the last one is done and are then committed
 * together.
 */
#include "render/song_export.h"

#include <algorithm>

#include "player/sequencer.h"
#include "song/song.h"

namespace {

// Also the grain of Step's time budget, which is checked once per chunk.
constexpr int kChunkFrames = 4096;

}  // namespace

std::string StemPath(const std::string& target, int voice) {
  const size_t dot = target.rfind('.');
  const size_t slash = target.rfind('/');
  // A dot before the last slash belongs to a folder: "a.b/OUT" for voice 2 gives "a.b/OUT-voice2".
  const bool hasEnding = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const size_t at = hasEnding ? dot : target.size();
  return target.substr(0, at) + "-voice" + std::to_string(voice) + target.substr(at);
}

std::unique_ptr<SongExport> SongExport::Start(const ExportRequest& request, std::string* error) {
  std::unique_ptr<SongExport> job(new SongExport());
  job->settings_ = request.settings;
  job->options_ = request.options;
  job->fileOptions_.format = request.options.format;
  // A game loop overrides the requested passes and drops the fade. The loop goes into fileOptions_
  // now because the writers receive those options when they are created.
  if (request.options.gameLoop) {
    const int64_t passTicks = static_cast<int64_t>(RowsInOnePass()) * std::max(ticksPerRow, 0);
    const GameLoopPlan plan =
        PlanGameLoop(passTicks, request.settings.loops, request.settings.rate);
    job->settings_.loops = plan.passesRendered;
    job->settings_.fadeSeconds = 0;
    job->skipFrames_ = plan.skippedFrames;
    job->fileOptions_.hasLoop = true;
    job->fileOptions_.loop = plan.loop;
  }
  if (request.options.normalize) job->outputs_.push_back({request.target, 0, nullptr, true});
  job->outputs_.push_back({request.target, 0, nullptr});
  if (request.stems) {
    for (int v = 1; v <= kVoices; ++v)
      job->outputs_.push_back({StemPath(request.target, v), v, {}});
  }
  job->buffer_.resize(kChunkFrames);
  if (!job->Open(job->outputs_[0])) {
    if (error) *error = job->error_;
    return nullptr;
  }
  return job;
}

SongExport::~SongExport() = default;

bool SongExport::Fail(const std::string& path, const std::string& why) {
  // The message is built first, since `why` can come from a writer that is destroyed below.
  error_ = path + ": " + why;
  ended_ = true;
  renderer_.reset();
  for (Output& output : outputs_) output.writer.reset();
  return false;
}

bool SongExport::Open(Output& output) {
  RenderSettings settings = settings_;
  settings.soloVoice = output.soloVoice;
  std::string why;
  renderer_ = SongRenderer::Create(settings, &why);
  if (!renderer_) return Fail(output.path, why);
  framesPerFile_ = renderer_->totalFrames();
  // Each output renders the song afresh, so the skip and the position in the gain curve start
  // over.
  skipLeft_ = skipFrames_;
  delivered_ = 0;
  if (output.measure) {
    meter_ = LoudnessMeter::Create(settings.rate);
    if (!meter_) return Fail(output.path, "cannot measure loudness at this rate");
    return true;
  }
  output.writer = AudioFileWriter::Create(output.path, settings.rate, fileOptions_, &why);
  if (!output.writer) return Fail(output.path, why);
  return true;
}

bool SongExport::Deliver(Output& output, float* frames, int count) {
  // The skip may span chunks: with 5000 frames to skip, the first chunk of 4096 is dropped whole
  // and the second loses 904.
  const int skipped = static_cast<int>(std::min<int64_t>(skipLeft_, count));
  skipLeft_ -= skipped;
  frames += skipped;
  count -= skipped;
  if (count <= 0) return true;
  // The position counts from the first kept frame, as the meter's blocks do, so the curve lines up
  // with the peaks it was built from.
  curve_.Apply(frames, delivered_, count);
  delivered_ += count;
  if (output.measure) {
    meter_->Add(frames, count);
    return true;
  }
  return output.writer->Write(frames, count);
}

// The first measuring pass sees the mix as it is. Where the gain to the
// target would lift its true peak above the ceiling, the limiter takes the
// peaks down, which costs a little loudness: further passes measure the
// limited mix and correct gain and ceiling until both hold.
void SongExport::EndMeasuring() {
  meter_->Finish();
  const double lufs = meter_->IntegratedLufs();
  const double peak = meter_->TruePeakDbtp();
  constexpr double kLimiterRoom = 0.3;  // dB below the ceiling the limiter aims at
  constexpr int kMostMeasurePasses = 8;
  bool again = false;
  if (measurePasses_++ == 0) {
    measuredLufs_ = lufs;
    measuredPeak_ = peak;
    measured_ = true;
    if (!std::isfinite(lufs)) {
      gainDb_ = 0;
    } else if (peak + options_.targetLufs - lufs <= kTruePeakCeilingDbtp - 0.02) {
      gainDb_ = options_.targetLufs - lufs;
    } else {
      gainDb_ = options_.targetLufs - lufs;
      limiterCeilingDb_ = kTruePeakCeilingDbtp - kLimiterRoom;
      // Kept from the first pass only: later passes measure the mix with the curve already
      // applied, while the curve is built anew from the plain mix.
      blockPeaks_ = meter_->BlockPeaks();
      again = true;
    }
  } else {
    const double short_ = options_.targetLufs - lufs;
    const double over = peak - (kTruePeakCeilingDbtp - 0.02);
    // measurePasses_ already includes the pass just ended, so at most 8 are made. At 0.3 dB short
    // of the target the gain rises by 0.3 and another pass follows; a peak 0.05 dB over lowers the
    // limiter's ceiling by 0.15.
    again = (std::fabs(short_) > 0.05 || over > 0) && measurePasses_ < kMostMeasurePasses;
    if (over > 0) limiterCeilingDb_ -= over + 0.1;
    if (std::isfinite(short_)) gainDb_ += short_;
    if (!again && over > 0) {
      // The last word is the ceiling's: back to the plain gain that keeps it.
      gainDb_ = NormalizingGainDb(measuredLufs_, measuredPeak_, options_.targetLufs,
                                  kTruePeakCeilingDbtp);
      blockPeaks_.clear();
    }
  }
  meter_.reset();
  // Empty block peaks mean that no limiter is needed and one constant gain does.
  if (blockPeaks_.empty()) {
    curve_ = GainCurve(GainFactor(gainDb_));
  } else {
    curve_ = GainCurve::Limiting(blockPeaks_, LoudnessMeter::kPeakBlockFrames, GainFactor(gainDb_),
                                 GainFactor(limiterCeilingDb_), settings_.rate);
  }
  if (again) {
    const std::string path = outputs_[current_].path;
    // The new pass goes right behind this one, where Step's increment finds it. Inserting can move
    // the outputs, so Step must not use its Output reference after this call.
    outputs_.insert(outputs_.begin() + static_cast<std::ptrdiff_t>(current_) + 1,
                    Output{path, 0, nullptr, true});
  }
}

bool SongExport::Step(std::chrono::steady_clock::duration budget) {
  const auto end = std::chrono::steady_clock::now() + budget;
  while (!ended_) {
    Output& output = outputs_[current_];
    const int frames = renderer_->Render(buffer_.data(), kChunkFrames);
    // Deliver cannot fail while measuring, so the writer exists whenever its error is read.
    if (frames > 0 && !Deliver(output, buffer_.data(), frames))
      return Fail(output.path, output.writer->error());
    if (renderer_->done()) {
      if (output.measure) {
        EndMeasuring();
      } else if (!output.writer->Finish()) {
        return Fail(output.path, output.writer->error());
      }
      if (++current_ < outputs_.size()) {
        if (!Open(outputs_[current_])) return false;
      } else {
        renderer_.reset();
        for (Output& done : outputs_) {
          if (done.measure) continue;
          if (!done.writer->Commit()) return Fail(done.path, done.writer->error());
        }
        ended_ = true;
      }
    }
    if (std::chrono::steady_clock::now() >= end) break;
  }
  return !ended_;
}

// Halfway through the second of three outputs this gives 0.5. An added measuring pass lengthens
// the list, so the value can fall.
double SongExport::progress() const {
  if (ended_ || framesPerFile_ == 0) return ended_ && error_.empty() ? 1.0 : 0.0;
  const double files = static_cast<double>(outputs_.size());
  const double inFile =
      renderer_ ? static_cast<double>(renderer_->framesDone()) / framesPerFile_ : 0.0;
  return (static_cast<double>(current_) + inFile) / files;
}
