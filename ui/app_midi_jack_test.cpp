// MIDI through a real MIDI graph: a private JACK server on the dummy backend,
// the game's own MIDI input on it, and note-ons sent from a JACK MIDI output
// in this process. Skipped, saying why, when jackd cannot start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/input_device.h"
#include "song/song.h"
#include "tests/support/jack_midi.h"
#include "ui/editor_state.h"
#include "ui/note_sources.h"
#include "ui/testing/tracker_fixture.h"

namespace tracker_test {
namespace {

using std::chrono::milliseconds;

constexpr double kC2Hz = 65.406;  // the waveforms sound C-2 at rate 1.0

class MidiJackTest : public TrackerTest {
 protected:
  static void SetUpTestSuite() { server = new JackServer(); }
  static void TearDownTestSuite() {
    TrackerDriver::CloseMidi();
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server->ok()) GTEST_SKIP() << "no JACK server for the MIDI tests: " << server->error();
    TrackerTest::SetUp();
    ASSERT_TRUE(TrackerDriver::OpenMidi()) << "the MIDI input did not open on JACK";
    ASSERT_TRUE(keyboard.ConnectTo("KVTR:KVTR", milliseconds(5000)))
        << "no port KVTR:KVTR on the JACK server:\n"
        << server->Connections();
    app.Update();  // the fresh instrument gets its waveform
  }
  // Loop passes (MIDI poll, then an update) until done() or the time is over.
  bool RunUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(3000)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      TrackerDriver::PollMidi();
      app.Update();
      if (done()) return true;
      std::this_thread::sleep_for(milliseconds(2));
    }
    return false;
  }
  void StartEditing() {
    app.PressKey(KeySpace);
    app.Update();
    ASSERT_EQ(transportState, kEditing);
  }

  static JackServer* server;
  MidiSource keyboard;
};

JackServer* MidiJackTest::server = nullptr;

TEST_F(MidiJackTest, NoteOn60InEditingWritesC4AndMovesTheCursorAsATypedNote) {
  StartEditing();
  keyboard.Send({0x90, 60, 100});
  ASSERT_TRUE(RunUntil([] { return cursorRow != 1; }));
  EXPECT_EQ(cursorRow, 2);
  EXPECT_EQ(Narrow(CharAt(noteTrack[1], 0) + CharAt(volumeTrack[1], 0) +
                   CharAt(instrumentTrack[1], 0) + CharAt(octaveTrack[1], 0)),
            "i812");
  app.Render();
  EXPECT_EQ(app.Line(12, 0, 9), "00: C-481");

  app.Type("i");  // the typed key of the same pitch, for comparison
  app.Update();
  EXPECT_EQ(cursorRow, 3);
  app.Render();
  EXPECT_EQ(app.Line(24, 0, 9), "01: C-481");
}

TEST_F(MidiJackTest, NoteOn60InStandbyPlaysMiddleCAndWritesNothing) {
  keyboard.Send({0x90, 60, 100});
  ASSERT_TRUE(RunUntil([] { return lastNoteKey == u"i"; }));
  EXPECT_TRUE(TrackerDriver::ChannelPlaying(1));
  EXPECT_NEAR(TrackerDriver::ChannelPitch(1) * kC2Hz, 261.6, 0.05);
  EXPECT_EQ(cursorRow, 1);
  EXPECT_EQ(Narrow(CharAt(noteTrack[1], 0)), ".");
}

TEST_F(MidiJackTest, NoteOffsAndOtherMessagesDoNothing) {
  StartEditing();
  const std::vector<std::vector<unsigned char>> harmless = {
      {0x80, 60, 64}, {0x90, 60, 0},
      {0x8F, 127, 0}, {0xB0, 123, 0},
      {0xE0, 0, 127}, {0xD0, 90},
      {0xC0, 5},      {0xF8},
      {0xFE},         {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}};
  for (const auto& m : harmless) keyboard.Send(m);
  keyboard.Send({0x90, 62, 1});  // a note behind them shows they have all gone through
  ASSERT_TRUE(RunUntil([] { return cursorRow != 1; }));
  app.Update(3);
  EXPECT_EQ(cursorRow, 2);
  app.Render();
  EXPECT_EQ(app.Line(12, 0, 9), "00: D-481");
  EXPECT_EQ(app.Line(24, 0, 9), "01: ---00");
}

TEST_F(MidiJackTest, AThousandMessagesInOneSecondLoseNothingAndKeysStillWork) {
  StartEditing();
  // 600 note-ons across the whole range, mixed with note-offs, controllers,
  // pitch bends and silent note-ons, sent 1 ms apart while the loop runs.
  std::vector<std::vector<unsigned char>> messages;
  std::vector<PianoNote> expected;
  for (int i = 0; i < 1000; ++i) {
    unsigned char note = static_cast<unsigned char>(12 + (i * 7) % 65);
    switch (i % 5) {
      case 0:
      case 1:
      case 2: {
        messages.push_back({static_cast<unsigned char>(0x90 | (i % 16)), note,
                            static_cast<unsigned char>(1 + i % 127)});
        PianoNote p{};
        ASSERT_TRUE(PianoNoteOfMidi(note, entryOctave, &p));
        expected.push_back(p);
        break;
      }
      case 3: messages.push_back({0x80, note, 64}); break;
      default:
        messages.push_back(i % 2 ? std::vector<unsigned char>{0xB0, 1, note}
                                 : std::vector<unsigned char>{0x90, note, 0});
    }
  }
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    for (const auto& m : messages) {
      keyboard.Send(m);
      std::this_thread::sleep_for(milliseconds(1));
    }
    sent = true;
  });

  // One loop pass: the MIDI poll and an update, which enters at most one
  // note, on the line the cursor is on (line 33 wraps to 1 first).
  std::vector<PianoNote> entered;
  bool switchedVoice = false;
  auto pass = [&] {
    int line = cursorRow >= 33 ? 1 : cursorRow;
    TrackerDriver::PollMidi();
    bool pressKey = entered.size() == 100 && !switchedVoice;
    if (pressKey) app.PressKey(KeyF8);  // a key in the middle of the burst
    app.Update();
    if (pressKey) {
      EXPECT_EQ(voiceEnable[4], 0.0f) << "F8 was not handled in its update";
      switchedVoice = true;
    }
    if (cursorRow == line) return;
    ASSERT_EQ(cursorRow, line + 1) << "more than one note in one update";
    entered.push_back(PianoNote{noteTrack[1][line - 1], octaveTrack[1][line - 1] - '0'});
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (entered.size() < expected.size() && std::chrono::steady_clock::now() < end) {
    pass();
    if (HasFatalFailure()) break;
    // At the tracker's 51 updates a second while the burst comes in, so that
    // most of it waits; then as fast as the notes can be taken.
    if (!sent) std::this_thread::sleep_for(milliseconds(1000 / 51));
  }
  sender.join();
  for (int k = 0; k < 50; ++k) pass();  // nothing more arrives

  EXPECT_TRUE(switchedVoice);
  // Strict: the test's server runs synchronously (tests/support/jack_midi.h),
  // so every message sent reaches the game's port, and from there the queue
  // and the input device may drop none. Should the server report a client
  // that missed a cycle (stalled past its timeout), the loss is the server's.
  std::string missed;
  for (const std::string& line : server->MissedCycles()) missed += "\n" + line;
  ASSERT_EQ(entered.size(), expected.size()) << "the JACK server said:" << missed;
  for (size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(entered[k].key, expected[k].key) << "note " << k;
    ASSERT_EQ(entered[k].octave, expected[k].octave) << "note " << k;
  }
}

}  // namespace
}  // namespace tracker_test
