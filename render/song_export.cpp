#include "render/song_export.h"

namespace {

constexpr int kChunkFrames = 4096;

}  // namespace

std::string StemPath(const std::string& target, int voice) {
  const size_t dot = target.rfind('.');
  const size_t slash = target.rfind('/');
  const bool hasEnding = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const size_t at = hasEnding ? dot : target.size();
  return target.substr(0, at) + "-voice" + std::to_string(voice) + target.substr(at);
}

std::unique_ptr<SongExport> SongExport::Start(const ExportRequest& request, std::string* error) {
  std::unique_ptr<SongExport> job(new SongExport());
  job->settings_ = request.settings;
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
  output.writer = AudioFileWriter::Create(output.path, settings.rate, &why);
  if (!output.writer) return Fail(output.path, why);
  return true;
}

bool SongExport::Step(std::chrono::steady_clock::duration budget) {
  const auto end = std::chrono::steady_clock::now() + budget;
  while (!ended_) {
    Output& output = outputs_[current_];
    const int frames = renderer_->Render(buffer_.data(), kChunkFrames);
    if (frames > 0 && !output.writer->Write(buffer_.data(), frames))
      return Fail(output.path, output.writer->error());
    if (renderer_->done()) {
      if (!output.writer->Finish()) return Fail(output.path, output.writer->error());
      if (++current_ < outputs_.size()) {
        if (!Open(outputs_[current_])) return false;
      } else {
        renderer_.reset();
        for (Output& done : outputs_) {
          if (!done.writer->Commit()) return Fail(done.path, done.writer->error());
        }
        ended_ = true;
      }
    }
    if (std::chrono::steady_clock::now() >= end) break;
  }
  return !ended_;
}

double SongExport::progress() const {
  if (ended_ || framesPerFile_ == 0) return ended_ && error_.empty() ? 1.0 : 0.0;
  const double files = static_cast<double>(outputs_.size());
  const double inFile =
      renderer_ ? static_cast<double>(renderer_->framesDone()) / framesPerFile_ : 0.0;
  return (static_cast<double>(current_) + inFile) / files;
}
