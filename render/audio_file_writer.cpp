/*
 * Writes mono float frames through libsndfile into a hidden temporary file beside the target,
 * which takes the target's name only at the end. Create checks the options and opens the file,
 * Write appends frames, Finish closes the file and adds loop comments, and Commit renames it, in
 * that order. The first error is kept and makes Finish and thus Commit fail. A writer destroyed
 * before a successful Commit removes its temporary file and leaves the target as it was.
 */
#include "render/audio_file_writer.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/loop_metadata.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text must be longer than the ending, so a bare ".wav" does not count.
bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() > ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

int SndfileSubtype(SampleFormat format) {
  switch (format) {
    case SampleFormat::k16: return SF_FORMAT_PCM_16;
    case SampleFormat::k24: return SF_FORMAT_PCM_24;
    case SampleFormat::k32Float: return SF_FORMAT_FLOAT;
  }
  return SF_FORMAT_PCM_16;
}

int SndfileFormat(AudioFileType type, SampleFormat format) {
  switch (type) {
    case AudioFileType::kWav: return SF_FORMAT_WAV | SndfileSubtype(format);
    case AudioFileType::kFlac: return SF_FORMAT_FLAC | SndfileSubtype(format);
    // Vorbis and MP3 take no sample format here; AudioFileOptionsProblem lets only k16 through for
    // them.
    case AudioFileType::kOgg: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileType::kMp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

// libsndfile's messages start with "Error : " or end with a full stop; the
// line that carries them says that already.
std::string Tidy(std::string message) {
  static const std::string kPrefix = "Error : ";
  if (message.compare(0, kPrefix.size(), kPrefix) == 0) message.erase(0, kPrefix.size());
  while (!message.empty() && (message.back() == '.' || message.back() == '\n')) message.pop_back();
  return message;
}

// umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool AudioFileTypeOfPath(const std::string& path, AudioFileType* type) {
  const std::string name = Lower(path);
  static const struct {
    const char* ending;
    AudioFileType type;
  } kEndings[] = {{".wav", AudioFileType::kWav},
                  {".flac", AudioFileType::kFlac},
                  {".ogg", AudioFileType::kOgg},
                  {".mp3", AudioFileType::kMp3}};
  for (const auto& known : kEndings) {
    if (!EndsWith(name, known.ending)) continue;
    if (type) *type = known.type;
    return true;
  }
  return false;
}

std::string AudioFileOptionsProblem(const std::string& path, const AudioFileOptions& options) {
  AudioFileType type;
  if (!AudioFileTypeOfPath(path, &type)) return "unknown file ending";
  // Float is tested first, so a float .ogg gets this message and the next test is left with 24
  // bits.
  if (options.format == SampleFormat::k32Float && type != AudioFileType::kWav)
    return "32-bit float samples need a .wav file";
  if (options.format != SampleFormat::k16 && type != AudioFileType::kWav &&
      type != AudioFileType::kFlac)
    return "24-bit samples need a .wav or .flac file";
  if (options.hasLoop && type == AudioFileType::kMp3)
    return "a game loop needs a .wav, .flac or .ogg file";
  return "";
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::Create(const std::string& target, int rate,
                                                         const AudioFileOptions& options,
                                                         std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  AudioFileType type;
  if (!AudioFileTypeOfPath(target, &type)) return fail("unknown file ending");
  const std::string problem = AudioFileOptionsProblem(target, options);
  if (!problem.empty()) return fail(problem);

  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // mkstemp fills in the X's in place, so it needs a writable, zero-terminated buffer. The same
  // folder keeps the later rename within one file system.
  std::vector<char> pattern(folder.begin(), folder.end());
  const std::string temporaryName = "." + name + ".XXXXXX";
  pattern.insert(pattern.end(), temporaryName.begin(), temporaryName.end());
  pattern.push_back('\0');
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return fail(std::strerror(errno));
  // mkstemp creates the file with mode 0600; this gives it the mode of an ordinarily created file.
  fchmod(fd, CreationMode());

  std::unique_ptr<AudioFileWriter> writer(new AudioFileWriter());
  writer->target_ = target;
  // From here on the writer owns the temporary file, so the early returns below remove it through
  // the destructor.
  writer->temporary_ = pattern.data();
  writer->type_ = type;
  writer->options_ = options;
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SndfileFormat(type, options.format);
  writer->file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (!writer->file_) {
    const std::string why = Tidy(sf_strerror(nullptr));
    close(fd);
    return fail(why);
  }
  // Without clipping, a sample beyond full scale could wrap around in the integer formats.
  if (type == AudioFileType::kWav || type == AudioFileType::kFlac)
    sf_command(writer->file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  if (options.hasLoop && type == AudioFileType::kWav && !SetWavLoop(writer->file_, options.loop))
    return fail("cannot write the loop chunk");
  return writer;
}

AudioFileWriter::~AudioFileWriter() {
  if (file_) sf_close(file_);
  if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
}

bool AudioFileWriter::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

bool AudioFileWriter::Write(const float* frames, int count) {
  if (!file_) return Fail("the file is closed");
  // Cleared so that a value afterwards comes from this call: a full disk is then reported in the
  // system's words, other failures in libsndfile's.
  errno = 0;
  if (sf_writef_float(file_, frames, count) == count) return true;
  const int system = errno;
  return Fail(system != 0 ? std::strerror(system) : Tidy(sf_strerror(file_)));
}

bool AudioFileWriter::Finish() {
  if (!file_) return finished_;
  errno = 0;
  const int status = sf_close(file_);
  const int system = errno;
  // The handle is gone even when closing fails, so neither the destructor nor a second Finish may
  // close it again.
  file_ = nullptr;
  if (status != 0) return Fail(system != 0 ? std::strerror(system) : Tidy(sf_error_number(status)));
  std::string why;
  if (options_.hasLoop && !AddLoopComments(temporary_, type_, options_.loop, &why))
    return Fail(why);
  // A Write that failed earlier keeps this false, even if closing went well.
  finished_ = error_.empty();
  return finished_;
}

bool AudioFileWriter::Commit() {
  if (!finished_) return Fail("the file is not complete");
  // rename replaces an existing target in one step; on failure the temporary file stays for the
  // destructor to remove.
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(std::strerror(errno));
  committed_ = true;
  return true;
}
