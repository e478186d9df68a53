// The live engine as the audio thread runs it, in-process on loopback
// devices: what it mixes against what the offline renderer writes for the
// same song, a preview against the chunk of its command, and the engine on
// a real thread of its own while the editor's thread sends commands, swaps
// songs and exports. Built once more with ThreadSanitizer by the test
// script (scripts/common.sh: run_thread_sanitized_tests).
#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/gxtk_audio.h"
#include "audio/loopback_device.h"
#include "audio/tick_frames.h"
#include "player/live_engine.h"
#include "player/live_playback.h"
#include "player/sequencer.h"
#include "player/tick_render.h"
#include "render/render_test_support.h"
#include "render/song_renderer.h"

using namespace render_test;

namespace {

constexpr int kRate = 44100;

float PeakAbsOf(const std::vector<float>& x, size_t begin, size_t end) {
  float peak = 0;
  for (size_t i = begin; i < end && i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

// Seven waveforms from the build's data folder.
Waveforms LoadDataWaveforms(gxtkAudio& audio) {
  Waveforms waves;
  c_Sound** slots[] = {&waves.ramp, &waves.rampB, &waves.rampC, &waves.saw,
                       &waves.fx2b, &waves.tri,   &waves.noise};
  const std::vector<std::string> files = WaveformFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    gxtkSample* sample =
        audio.CreateSample(FromLatin1(std::string(KVTR_DATA_DIR) + "/" + files[i]));
    *slots[i] = sample ? new c_Sound(sample) : nullptr;
  }
  return waves;
}

// A live engine as the program makes it: its own loopback device with the
// limiter, a gxtkAudio on it, the seven waveforms, rendering in chunks.
// Calls that mix hold the device's context on their thread.
class LiveEngineRig {
 public:
  LiveEngineRig() {
    std::string error;
    device_ = LoopbackDevice::Open(kRate, true, &error);
    EXPECT_NE(device_, nullptr) << error;
    if (!device_) return;
    LoopbackDevice::Binding bound(*device_);
    audio_ = std::make_unique<gxtkAudio>(*device_);
    engine_ = std::make_unique<LiveEngine>(audio_.get(), device_.get());
    engine_->player().waveforms = LoadDataWaveforms(*audio_);
    engine_->SetThreaded(true);
  }
  ~LiveEngineRig() {
    if (!device_) return;
    LoopbackDevice::Binding bound(*device_);
    Waveforms waves = engine_->player().waveforms;
    engine_.reset();
    FreeWaveforms(*audio_, waves);
    audio_.reset();
  }
  bool ok() const { return engine_ != nullptr; }
  LiveEngine& engine() { return *engine_; }
  int latency() const { return device_->latencyFrames(); }

  // Mixes pieces onto the end of `out` until it holds at least `total`
  // frames; paced: with a pause before each piece, as the audio thread
  // waits for the output.
  void RenderUntil(std::vector<float>& out, int64_t total, bool paced = false) {
    LoopbackDevice::Binding bound(*device_);
    float piece[kMixPieceFrames];
    while (static_cast<int64_t>(out.size()) < total) {
      if (paced) std::this_thread::sleep_for(std::chrono::microseconds(500));
      const int n = engine_->RenderPiece(piece);
      out.insert(out.end(), piece, piece + n);
    }
  }

  void Play(int position, int row) {
    LiveCommand play;
    play.kind = LiveCommand::kPlay;
    play.a = position;
    play.b = row;
    engine_->Send(play);
  }
  void OfferSongInMemory() {
    auto* song = new PlayedSong();
    song->Take();
    engine_->OfferSong(song);
  }

 private:
  std::unique_ptr<LoopbackDevice> device_;
  std::unique_ptr<gxtkAudio> audio_;
  std::unique_ptr<LiveEngine> engine_;
};

// Two positions of notes on all four voices, a slide and a cut among them.
void FourVoiceSong() {
  BlankSong(2, 3);
  SetInstrument(1, 3, 10, 5);
  SetInstrument(2, 4, 0, 9);
  SetInstrument(3, 7, 0, 3);
  PutNote(1, 0, u'y', 2, 8, 1);
  PutNote(2, 2, u'c', 3, 6, 2);
  PutNote(3, 5, u'b', 1, 9, 3);
  PutNote(4, 9, u'q', 2, 5, 1);
  PutNote(1, 12, u'+', 2, 4, 0);
  PutNote(2, 20, u'<', 2, 0, 0);
  PutNote(1, 33, u'n', 2, 7, 2);
}

std::vector<float> RenderFile(const RenderSettings& settings) {
  std::string error;
  std::unique_ptr<SongRenderer> renderer = SongRenderer::Create(settings, &error);
  EXPECT_NE(renderer, nullptr) << error;
  if (!renderer) return {};
  std::vector<float> samples(static_cast<size_t>(renderer->totalFrames()));
  size_t at = 0;
  while (int got = renderer->Render(samples.data() + at, 4096)) at += static_cast<size_t>(got);
  return samples;
}

// The live mix of one pass from position 0: played so that its first row
// falls on a tick whose index is a multiple of 51, as the renderer's first
// written tick, so both cut the same tick lengths; the limiter's delay and
// the lead-in are taken off the front.
std::vector<float> LivePass(LiveEngineRig& rig, int64_t passFrames,
                            const std::function<void()>& meanwhile = nullptr) {
  const int64_t playAt = FramesBeforeTick(kTicksPerSecond - ticksPerRow, kRate);
  const int64_t firstRow = FramesBeforeTick(kTicksPerSecond, kRate);
  std::vector<float> live;
  rig.OfferSongInMemory();
  rig.RenderUntil(live, playAt);  // ends on that tick's start
  rig.Play(0, 0);
  if (meanwhile) meanwhile();
  rig.RenderUntil(live, firstRow + rig.latency() + passFrames);
  return std::vector<float>(live.begin() + firstRow + rig.latency(),
                            live.begin() + firstRow + rig.latency() + passFrames);
}

TEST(LiveEngine, PlaysAWholePassSampleForSampleAsTheRendererWritesIt) {
  FourVoiceSong();
  const std::vector<float> file = RenderFile(RenderSettings());
  ASSERT_FALSE(file.empty());
  LiveEngineRig rig;
  ASSERT_TRUE(rig.ok());
  const std::vector<float> live = LivePass(rig, static_cast<int64_t>(file.size()));
  ASSERT_EQ(live.size(), file.size());
  ASSERT_GT(Peak(file), 0.1f);
  size_t differ = 0;
  for (size_t i = 0; i < file.size(); ++i) differ += live[i] != file[i];
  EXPECT_EQ(differ, 0u) << "first difference at frame "
                        << (std::mismatch(live.begin(), live.end(), file.begin()).first -
                            live.begin());
}

TEST(LiveEngine, APreviewSoundsInThePieceAfterItsCommand) {
  BlankSong(1, 4);
  SetInstrument(1, 5, 0, 1);
  LiveEngineRig rig;
  ASSERT_TRUE(rig.ok());
  rig.OfferSongInMemory();
  std::vector<float> out;
  // Commands at several places in the tick grid, each into silence.
  for (int64_t offset : {0, 100, 300, 700, 863}) {
    SCOPED_TRACE(offset);
    // The last preview has died away; then `offset` frames into a tick.
    rig.RenderUntil(
        out,
        FramesBeforeTick(static_cast<int64_t>(out.size()) * kTicksPerSecond / kRate + 26, kRate) +
            offset);
    const size_t sent = out.size();
    LiveCommand settings;
    settings.kind = LiveCommand::kPreviewSettings;
    settings.preview.env = 1;
    settings.preview.noteCode = 12;
    settings.preview.octave = 2;
    rig.engine().Send(settings);
    LiveCommand restart;
    restart.kind = LiveCommand::kRestartPreview;
    rig.engine().Send(restart);
    LiveCommand note;
    note.kind = LiveCommand::kPreviewNote;
    note.a = 12 - kUnitPitchNote + 24;
    note.b = 2;
    note.c = 1;
    note.d = 5;
    rig.engine().Send(note);
    EXPECT_EQ(PeakAbsOf(out, sent - 2000, sent), 0.0f);
    rig.RenderUntil(out, static_cast<int64_t>(sent) + 1);
    EXPECT_LE(out.size() - sent, static_cast<size_t>(kMixPieceFrames));
    EXPECT_GT(PeakAbsOf(out, sent, out.size()), 0.02f) << "nothing in the piece after the command";
    EXPECT_LE(FirstSound(out, sent) - sent, static_cast<size_t>(rig.latency() + 1));
  }
}

// A flood of commands (MIDI notes faster than any player) fills the queue:
// the excess is dropped and counted, the sender never waits, and what was
// queued is taken at the next piece.
TEST(LiveEngine, AFullCommandQueueDropsAndCountsTheExcess) {
  BlankSong(1, 4);
  LiveEngineRig rig;
  ASSERT_TRUE(rig.ok());
  LiveCommand note;
  note.kind = LiveCommand::kPreviewNote;
  note.a = 12;
  note.b = 2;
  note.c = 1;
  note.d = 4;
  int accepted = 0;
  for (int i = 0; i < 1000; ++i) accepted += rig.engine().Send(note) ? 1 : 0;
  EXPECT_GT(accepted, 100);
  EXPECT_LT(accepted, 1000);
  EXPECT_EQ(rig.engine().state().droppedCommands.load(), 1000 - accepted);
  std::vector<float> out;
  rig.RenderUntil(out, 1);
  EXPECT_TRUE(rig.engine().Send(note)) << "the queue was not emptied by the piece";
}

// A line played alone: its row sounds from the next tick for one row's
// ticks and the next row never plays; while the song plays the command is
// passed over, and a recorded note goes to the song's voice only then.
TEST(LiveEngine, ALinePlayedAloneSoundsItsRowAndNoOther) {
  BlankSong(1, 4);
  SetInstrument(1, 5, 0, 1);  // fades out in ten ticks
  PutNote(1, 5, u'y', 3, 8, 1);
  PutNote(2, 6, u'q', 3, 8, 1);  // the next row: must stay silent
  LiveEngineRig rig;
  ASSERT_TRUE(rig.ok());
  rig.OfferSongInMemory();
  std::vector<float> out;
  rig.RenderUntil(out, FramesBeforeTick(2, kRate));
  const size_t sent = out.size();
  LiveCommand line;
  line.kind = LiveCommand::kPlayLine;
  line.a = 0;
  line.b = 5;
  rig.engine().Send(line);
  rig.RenderUntil(out, FramesBeforeTick(40, kRate));
  EXPECT_GT(PeakAbsOf(out, sent, FramesBeforeTick(3, kRate)), 0.05f) << "the row's note";
  EXPECT_EQ(PeakAbsOf(out, FramesBeforeTick(14, kRate), out.size()), 0.0f)
      << "a sound after the row's note faded";
  EXPECT_FALSE(rig.engine().state().playing.load());

  // A recorded note sounds only while the song plays.
  LiveCommand note;
  note.kind = LiveCommand::kVoiceNote;
  note.a = 3;
  note.b = NoteCodeOfKey(u'y');
  note.c = 1;
  note.d = 3;
  note.e = 8;
  rig.engine().Send(note);
  size_t from = out.size();
  rig.RenderUntil(out, static_cast<int64_t>(from) + FramesBeforeTick(3, kRate));
  EXPECT_EQ(PeakAbsOf(out, from, out.size()), 0.0f);
  rig.Play(0, 20);          // rows 20 on are empty
  rig.engine().Send(line);  // passed over: the song has the voices
  rig.engine().Send(note);
  from = out.size();
  rig.RenderUntil(out, static_cast<int64_t>(from) + FramesBeforeTick(3, kRate));
  EXPECT_GT(PeakAbsOf(out, from, out.size()), 0.05f) << "the recorded note";
  EXPECT_TRUE(rig.engine().state().playing.load());
  EXPECT_EQ(rig.engine().player().currentRow, 20);
}

// The audio thread's life: a real thread renders chunks without pause while
// this thread sends commands, swaps edited songs and runs an export, and
// reads what the engine publishes. The live mix must come out exactly as
// it does with nobody else around.
TEST(LiveEngine, ExportsAndEditsOnAnotherThreadLeaveTheLiveMixAlone) {
  FourVoiceSong();
  const int64_t passFrames = FramesBeforeTick(RowsInOnePass() * ticksPerRow, kRate);
  std::vector<float> alone;
  {
    LiveEngineRig rig;
    ASSERT_TRUE(rig.ok());
    alone = LivePass(rig, passFrames);
  }

  LiveEngineRig threaded;
  std::vector<float> live;
  ASSERT_TRUE(threaded.ok());
  threaded.OfferSongInMemory();
  const int64_t playAt = FramesBeforeTick(kTicksPerSecond - ticksPerRow, kRate);
  const int64_t firstRow = FramesBeforeTick(kTicksPerSecond, kRate);
  threaded.RenderUntil(live, playAt);
  threaded.Play(0, 0);
  std::atomic<bool> done{false};
  std::thread renderer([&] {
    threaded.RenderUntil(live, firstRow + threaded.latency() + passFrames, true);
    done = true;
  });
  // Meanwhile: an export of the same song, the same song offered again and
  // again (a copy per update, as the editor does), the state read back.
  int exports = 0;
  int lastPosition = 0;
  do {
    RenderSettings settings;
    settings.loops = 1;
    EXPECT_FALSE(RenderFile(settings).empty());
    ++exports;
    threaded.OfferSongInMemory();
    lastPosition = std::max(lastPosition, threaded.engine().state().position.load());
  } while (!done);
  renderer.join();
  EXPECT_GT(exports, 0);
  EXPECT_LE(lastPosition, 1);
  ASSERT_GE(live.size(), static_cast<size_t>(firstRow + threaded.latency() + passFrames));
  EXPECT_TRUE(std::equal(alone.begin(), alone.end(), live.begin() + firstRow + threaded.latency()))
      << "the live mix changed while another thread exported and edited";
  EXPECT_EQ(threaded.engine().state().droppedCommands.load(), 0);
}

// The program's own audio thread on a device with an output (OpenAL Soft's
// null backend plays at the pace of a sound card): started, driven through
// the editor's calls, stopped when the device goes.
TEST(AudioThread, PlaysOnItsOwnAndStopsWhenTheDeviceCloses) {
  FourVoiceSong();
  auto device = std::make_unique<gxtkAudio>();
  ASSERT_EQ(audioDevice, device.get());
  if (!device->loopback() || !device->output()) GTEST_SKIP() << "no output device";
  LoadLiveWaveforms();
  StartAudioThread();
  ASSERT_TRUE(Live().threaded());
  PublishLiveSong();
  LiveCommand play;
  play.kind = LiveCommand::kPlay;
  Live().Send(play);
  const LiveState& state = Live().state();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (state.position.load() == 0 && std::chrono::steady_clock::now() < until) {
    PublishLiveSong();  // as every update does
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Two rows of three ticks take 118 ms; one position of 32 rows 1.9 s.
  EXPECT_EQ(state.position.load(), 1) << "the song did not get on in 3 s";
  EXPECT_TRUE(state.playing.load());
  EXPECT_GT(state.ticks.load(), 90);
  StopAllVoices();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(state.playing.load());
  std::printf("underruns: %lld\n", static_cast<long long>(AudioUnderruns()));
  device.reset();  // ends the thread first
  EXPECT_EQ(audioDevice, nullptr);
}

}  // namespace
