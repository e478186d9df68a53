/*
 * Turns the program's arguments into either a decision that the caller should start the tracker or
 * a complete run of help, version or a render. RunCommandLine sorts the cases. For a render,
 * ParseRenderArguments first fills and checks an ExportRequest without opening the song; RunRender
 * then loads the song into global state and drives a SongExport in slices until it ends. Between
 * slices it redraws the progress bar and looks at the flag set by the signal handler, so an
 * interrupt ends in an ordinary return. Failures travel back as exit statuses.
 */
#include "render/command_line.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "player/sequencer.h"
#include "player/voice.h"
#include "song/song.h"
#include "song/song_path.h"
#include "storage/paths.h"

#ifndef KVTR_VERSION
// Keeps the program compiling when the build defines no version; --version then prints "kvtr
// unknown".
#define KVTR_VERSION "unknown"
#endif

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// Goes to standard error below the message of a usage error, and to standard output as the head of
// --help.
const char kUsage[] =
    "Usage: kvtr [--speech] [SONG]\n"
    "       kvtr render SONG -o OUT [--loops N] [--fade SECONDS] [--stems] [--rate HZ]"
    " [--no-limiter]\n"
    "                         [--bits 16|24|32f] [--normalize [LUFS]] [--game-loop]\n"
    "                         [--sound clean|chip|classic]\n"
    "       kvtr --help | --version\n";

// Printed directly after kUsage, hence the leading blank line. The ranges stated here are plain
// text: the limits that count are the numbers in ParseRenderArguments, so a change to one needs
// the same change in the other.
const char kHelp[] =
    "\n"
    "Without arguments kvtr starts the tracker with a new song; with SONG it\n"
    "starts with that song file loaded. With --speech it reads every move and\n"
    "change aloud through the speech server (Ctrl+Alt+S switches that later).\n"
    "\n"
    "kvtr render writes SONG to the audio file OUT, tick-exactly and faster than\n"
    "real time; it needs no display and no sound card. The format follows OUT's\n"
    "ending: .wav, .flac, .ogg (Vorbis) or .mp3. By default it renders one pass\n"
    "through the song at 44100 Hz, mono, 16-bit in WAV and FLAC.\n"
    "  -o OUT            the file to write (required)\n"
    "  --loops N         N passes through the song, 1 to 99 (default 1)\n"
    "  --fade SECONDS    after the last pass, fade out over 0 to 60 more seconds\n"
    "  --stems           also write each voice alone to OUT-voice1 ... OUT-voice4\n"
    "  --rate HZ         sample rate, 8000 to 192000 (default 44100)\n"
    "  --no-limiter      the true sum of the voices, without the output limiter\n"
    "  --bits B          WAV and FLAC samples: 16, 24 or 32f (float, WAV only)\n"
    "  --normalize [L]   EBU R128 loudness to L LUFS (default -14), true peak\n"
    "                    at most -1 dBTP; the gain is printed\n"
    "  --sound S         clean (default), chip or classic: the band-limited wave,\n"
    "                    a chip's staircase without aliasing, or the old sound\n"
    "  --game-loop       one pass as heard while the song loops, tagged as a\n"
    "                    seamless loop (LOOPSTART/LOOPLENGTH, WAV smpl chunk);\n"
    "                    with --loops N the last of N passes is the loop\n"
    "  --help            this text\n"
    "  --version         the program's version\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kvtr: %s\n%s", message.c_str(), kUsage);
  return kUsageError;
}

// A whole number from `text` within [low, high].
bool ReadWhole(const std::string& text, long low, long high, long* value) {
  // At most nine digits reach strtol: 999999999 fits even a 32-bit long, so the conversion cannot
  // overflow. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::strtol(text.c_str(), nullptr, 10);
  // *value is set even when it lies out of range, so it may be used only after true.
  return *value >= low && *value <= high;
}

bool ReadSeconds(const std::string& text, double low, double high, double* value) {
  // Digits and points only: this shuts out signs, exponents, hexadecimal, "inf" and leading
  // spaces, all of which strtod would take.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // strtod must have used the whole text. "1.2.3" stops at the second point and "." converts
  // nothing, so in both cases *end is a point and the text is refused.
  return *end == '\0' && std::isfinite(*value) && *value >= low && *value <= high;
}

// A signal handler may portably write only a variable of this kind; volatile makes the render loop
// read it afresh after each slice.
volatile sig_atomic_t interrupted = 0;

// Only sets the flag: printing or freeing the job is not allowed inside a handler, so RunRender
// does both once the current slice returns.
void OnInterrupt(int) { interrupted = 1; }

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // All three signals share one flag, so the loop cannot tell which of them came. The handlers
  // stay installed for the rest of the process.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A write beyond the file size limit then fails with EFBIG like a full
  // disk, rather than ending the process without a word.
  ::signal(SIGXFSZ, SIG_IGN);
}

// "\r[#####     ]  42% out.wav" on a terminal; nothing otherwise.
class ProgressBar {
 public:
  explicit ProgressBar(const std::string& name) : name_(name), shown_(isatty(STDERR_FILENO)) {}
  void Show(double fraction) {
    const int percent = static_cast<int>(fraction * 100);
    // Redraws only when the whole percentage changes, however often it is called. last_ starts at
    // -1, so 0% is drawn too.
    if (!shown_ || percent == last_) return;
    last_ = percent;
    constexpr int kWidth = 30;
    // At 42 percent this gives 42 * 30 / 100 = 12 marks and 18 spaces. The line keeps its length,
    // so each redraw after "\r" covers the one before.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%% %s", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), percent, name_.c_str());
    std::fflush(stderr);
  }
  // Moves off the bar's line so that the next message starts on a fresh one; without a drawn bar
  // it prints nothing.
  void End() {
    if (shown_ && last_ >= 0) std::fputc('\n', stderr);
  }

 private:
  std::string name_;
  bool shown_;
  int last_ = -1;
};

}  // namespace

// Fills the request as it reads, so after false both the request and the values in it may be half
// set. An option given twice keeps its last value. Checks that concern several options wait until
// all arguments are read, which makes their order irrelevant.
bool ParseRenderArguments(const std::vector<std::string>& args, ExportRequest* request,
                          std::string* songPath, std::string* error) {
  std::vector<std::string> songs;
  bool haveOutput = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    const bool takesValue = option == "-o" || option == "--loops" || option == "--fade" ||
                            option == "--rate" || option == "--bits" || option == "--sound";
    const size_t equals = option.find('=');
    bool hasValue = false;
    // Splits "--fade=1.5" into "--fade" and "1.5". Only arguments starting with "--" are split, so
    // a song named "a=b.dat" stays whole.
    if (option.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      hasValue = true;
      // Options without a value are refused in this form: "--stems=1" is unknown. The message
      // quotes args[i] because option has already been cut.
      if (option != "--loops" && option != "--fade" && option != "--rate" && option != "--bits" &&
          option != "--normalize" && option != "--sound") {
        *error = "unknown option '" + args[i] + "'";
        return false;
      }
    } else if (option == "--normalize") {
      // The target is optional: the next argument is it when it reads as one.
      double lufs;
      // An argument that does not read as a loudness is left for the next turn, so in "--normalize
      // tune.dat" the song is still found and the default target stays.
      if (i + 1 < args.size() && ParseTargetLufs(args[i + 1], &lufs)) {
        value = args[++i];
        hasValue = true;
      }
    } else if (takesValue) {
      if (i + 1 >= args.size()) {
        *error = "option " + option + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, so "--fade -1" is refused by the range
      // check below and not as an unknown option "-1".
      value = args[++i];
    }
    if (option == "-o") {
      request->target = value;
      haveOutput = true;
    } else if (option == "--loops") {
      long loops;
      if (!ReadWhole(value, 1, 99, &loops)) {
        *error = "--loops takes a whole number from 1 to 99, not '" + value + "'";
        return false;
      }
      request->settings.loops = static_cast<int>(loops);
    } else if (option == "--fade") {
      if (!ReadSeconds(value, 0, 60, &request->settings.fadeSeconds)) {
        *error = "--fade takes seconds from 0 to 60, not '" + value + "'";
        return false;
      }
    } else if (option == "--rate") {
      long rate;
      if (!ReadWhole(value, 8000, 192000, &rate)) {
        *error = "--rate takes a whole number of Hz from 8000 to 192000, not '" + value + "'";
        return false;
      }
      request->settings.rate = static_cast<int>(rate);
    } else if (option == "--bits") {
      if (!ParseSampleFormat(value, &request->options.format)) {
        *error = "--bits takes 16, 24 or 32f, not '" + value + "'";
        return false;
      }
    } else if (option == "--normalize") {
      request->options.normalize = true;
      if (hasValue && !ParseTargetLufs(value, &request->options.targetLufs)) {
        *error = "--normalize takes a loudness from -60 to 0 LUFS, not '" + value + "'";
        return false;
      }
    } else if (option == "--sound") {
      if (!ParseSoundQuality(value, &request->sound)) {
        *error = "--sound takes clean, chip or classic, not '" + value + "'";
        return false;
      }
    } else if (option == "--game-loop") {
      request->options.gameLoop = true;
    } else if (option == "--stems") {
      request->stems = true;
    } else if (option == "--no-limiter") {
      request->settings.limiter = false;
    } else if (option.size() > 1 && option[0] == '-') {
      *error = "unknown option '" + option + "'";
      return false;
    } else {
      // A lone "-" and an empty argument also end up here, as song paths.
      songs.push_back(option);
    }
  }
  if (songs.empty()) {
    *error = "render needs a song file";
    return false;
  }
  if (songs.size() > 1) {
    *error = "render takes one song file, not also '" + songs[1] + "'";
    return false;
  }
  if (!haveOutput || request->target.empty()) {
    *error = "render needs an output file (-o OUT)";
    return false;
  }
  if (!AudioFileTypeOfPath(request->target, nullptr)) {
    *error = request->target + ": unknown file ending (use .wav, .flac, .ogg or .mp3)";
    return false;
  }
  // The loop points stay at their defaults: the song is not loaded yet, and this check asks only
  // whether the file type can hold a loop and the sample format.
  AudioFileOptions fileOptions;
  fileOptions.format = request->options.format;
  fileOptions.hasLoop = request->options.gameLoop;
  const std::string problem = AudioFileOptionsProblem(request->target, fileOptions);
  if (!problem.empty()) {
    *error = request->target + ": " + problem;
    return false;
  }
  if (request->options.gameLoop && request->settings.fadeSeconds > 0) {
    *error = "--game-loop and --fade exclude each other: a loop does not fade out";
    return false;
  }
  *songPath = songs[0];
  return true;
}

int RunRender(const ExportRequest& request, const std::string& songPath) {
  const std::string missing = DataFolderProblem(WaveformFiles());
  if (!missing.empty()) {
    std::fprintf(stderr, "kvtr: %s\n", missing.c_str());
    return kFailure;
  }
  LoopbackDevice::UseNoPlaybackBackends();
  SetSoundQuality(request.sound);
  InitSongGlobals();
  std::string reason;
  if (!LoadSongFile(songPath, &reason)) {
    std::fprintf(stderr, "kvtr: cannot read song %s: %s\n", songPath.c_str(), reason.c_str());
    return kFailure;
  }
  // Reads the globals that LoadSongFile has just filled, so it must come after it.
  if (RowsInOnePass() == 0 || ticksPerRow <= 0) {
    std::fprintf(stderr, "kvtr: %s: the song is empty (length 0), nothing to render\n",
                 songPath.c_str());
    return kFailure;
  }
  // Installed before the export starts, so that a signal arriving during it sets the flag and the
  // job can still be destroyed properly.
  CatchInterrupts();
  std::unique_ptr<SongExport> job = SongExport::Start(request, &reason);
  if (!job) {
    std::fprintf(stderr, "kvtr: %s\n", reason.c_str());
    return kFailure;
  }
  ProgressBar bar(FileNameOfPath(request.target));
  while (job->Step(std::chrono::milliseconds(100))) {
    bar.Show(job->progress());
    if (interrupted) {
      bar.End();
      // Destroys the job before the message says that nothing was written; its unfinished files go
      // with it.
      job.reset();
      std::fprintf(stderr, "kvtr: interrupted, %s not written\n", request.target.c_str());
      // SIGTERM and SIGHUP give this same status, 130.
      return 128 + SIGINT;
    }
  }
  // Step returns false both at the end and on failure; the error text tells them apart.
  if (!job->error().empty()) {
    bar.End();
    std::fprintf(stderr, "kvtr: %s\n", job->error().c_str());
    return kFailure;
  }
  bar.Show(1.0);
  bar.End();
  // A measured loudness that is not finite means silence, for which no gain can be worked out, so
  // a fixed line replaces the figures.
  if (job->measured() && !std::isfinite(job->measuredLufs())) {
    std::printf("gain +0.00 dB: the song is silent\n");
  } else if (job->measured()) {
    std::printf("gain %+.2f dB: %.1f LUFS, true peak %.1f dBTP before", job->gainDb(),
                job->measuredLufs(), job->measuredTruePeakDbtp());
    if (job->limitedDb() < -0.005)
      std::printf("; peaks limited by up to %.1f dB", -job->limitedDb());
    std::printf("\n");
  }
  return 0;
}

CommandLine RunCommandLine(const std::vector<std::string>& given) {
  CommandLine line;
  // --speech belongs to the tracker, wherever it stands before or after SONG.
  std::vector<std::string> args;
  for (const std::string& arg : given) {
    // After "render" the option is passed on, and ParseRenderArguments refuses it as unknown.
    if (arg == "--speech" && given[0] != "render")
      line.speech = true;
    else
      args.push_back(arg);
  }
  // Covers both no arguments and --speech alone: the defaults of line start the tracker with a
  // blank song.
  if (args.empty()) return line;
  // From here on a return means exit, unless the last lines, reached with exactly one song path,
  // set this back to true.
  line.runTracker = false;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    std::printf("%s%s", kUsage, kHelp);
    return line;
  }
  if (first == "--version") {
    std::printf("kvtr %s\n", KVTR_VERSION);
    return line;
  }
  if (first == "render") {
    ExportRequest request;
    std::string songPath, error;
    if (!ParseRenderArguments({args.begin() + 1, args.end()}, &request, &songPath, &error)) {
      line.exitStatus = UsageError(error);
      return line;
    }
    line.exitStatus = RunRender(request, songPath);
    return line;
  }
  if (first.size() > 1 && first[0] == '-') {
    line.exitStatus = UsageError("unknown option '" + first + "'");
    return line;
  }
  if (args.size() > 1) {
    line.exitStatus = UsageError("the tracker opens one song file, not also '" + args[1] + "'");
    return line;
  }
  line.runTracker = true;
  line.songPath = first;
  return line;
}
