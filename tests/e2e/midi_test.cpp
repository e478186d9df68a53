// Scenario: notes from a MIDI keyboard. The real tracker on a private JACK
// server (dummy backend), played from JACK MIDI outputs of this test: notes
// enter like typed ones, a burst leaves it usable, a keyboard that appears
// later is connected by itself, the tracker leaves the JACK graph when it
// ends, and without any MIDI system it runs as before. The MIDI scenarios
// skip, saying why, when jackd cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tracker_session.h"
#include "tests/support/jack_midi.h"

namespace {

using ms = std::chrono::milliseconds;

// "Layout DE" and "Layout US" share their first nine cells; the label is at (520, 440).
std::string LayoutLabel(TrackerSession& t) { return t.Text(520, 440, 9, kPanel); }

// The screen's name of the note n semitones above C-0.
std::string NameOf(int n) {
  static const char* const kClasses[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  return kClasses[n % 12] + std::to_string(n / 12);
}

// Waits until the JACK graph shows `source` connected to one of the tracker's ports.
bool WaitForConnection(const JackServer& server, const std::string& source, bool connected) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    std::istringstream lines(server.Connections());
    std::string line;
    bool found = false, under = false;
    while (std::getline(lines, line)) {
      if (!line.empty() && line[0] != ' ') {
        under = line == source;
      } else if (under && line.find("KVTR") != std::string::npos) {
        found = true;
      }
    }
    if (found == connected) return true;
    std::this_thread::sleep_for(ms(100));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// The tracker on the test's server, ended by a stop signal rather than
// killed, so that it closes its JACK clients: the synchronous server would
// otherwise wait for a dead one every cycle and not end in time.
class MidiTracker : public TrackerSession {
 public:
  using TrackerSession::TrackerSession;
  ~MidiTracker() { process().Stop(ms(5000)); }
};

class E2eMidi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.ok()) GTEST_SKIP() << "no JACK server for the MIDI scenarios: " << server.error();
  }
  // Starts the tracker, connects `keyboard` to its port and switches to Editing.
  void StartEditing(MidiTracker& tracker, MidiSource& keyboard) {
    ASSERT_TRUE(tracker.Start());
    ASSERT_TRUE(keyboard.ConnectTo("KVTR:KVTR", ms(5000))) << server.Connections();
    ASSERT_TRUE(tracker.FocusTracker());
    tracker.Keys({"space"});
    ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  }
  JackServer server;
};

TEST_F(E2eMidi, NotesEnterLikeTypedOnesAndOnlyPlayInStandby) {
  MidiTracker tracker("midi_notes");
  MidiSource keyboard;
  StartEditing(tracker, keyboard);
  if (HasFatalFailure()) return;

  keyboard.Send({0x90, 60, 100});
  keyboard.Send({0x80, 60, 0});
  EXPECT_EQ(tracker.WaitForText("midi_c4", "C-4", [&] { return tracker.NoteName(1, 1); }), "C-4");
  EXPECT_EQ(tracker.VolumeDigit(1, 1), "8");
  tracker.Keys({"i"});  // the typed key of the same pitch lands on the next line
  EXPECT_EQ(tracker.WaitForText("typed_c4", "C-4", [&] { return tracker.NoteName(2, 1); }), "C-4");

  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Standby..."), "Standby...");
  keyboard.Send({0x90, 69, 100});
  tracker.Keys({"Down"});  // after the note: so the note has surely been taken
  ASSERT_TRUE(tracker.Shot("standby_note"));
  EXPECT_EQ(tracker.NoteName(3, 1), "---");  // the cursor's line when the note came
}

TEST_F(E2eMidi, ABurstOfAThousandMessagesLosesNothingAndKeysStillWork) {
  MidiTracker tracker("midi_burst");
  MidiSource keyboard;
  StartEditing(tracker, keyboard);
  if (HasFatalFailure()) return;

  // 500 note-ons, each followed by its note-off, 1 ms apart: note i is key
  // i mod 29 of the entry octave 2 and lands on line i mod 32 + 1.
  constexpr int kNotes = 500;
  for (int i = 0; i < kNotes; ++i) {
    unsigned char note = static_cast<unsigned char>(36 + i % 29);
    keyboard.Send({0x90, note, 100});
    std::this_thread::sleep_for(ms(1));
    keyboard.Send({0x80, note, 0});
    std::this_thread::sleep_for(ms(1));
  }
  // The tracker enters 51 notes a second, so most of the burst still waits:
  // a click meanwhile is handled at once.
  tracker.Click(530, 450);
  EXPECT_EQ(tracker.WaitForText("layout_click", "Layout US", [&] { return LayoutLabel(tracker); }),
            "Layout US");

  auto lineNote = [](int line) {
    int last = kNotes - 1;
    while (last % 32 != line - 1) --last;
    return NameOf(24 + last % 29);
  };
  // One note an update: about ten seconds, more on a busy machine.
  std::string lastEntered = tracker.WaitForText(
      "burst_entered", lineNote(20), [&] { return tracker.NoteName(20, 1); }, ms(60000));
  EXPECT_EQ(tracker.Status(), "Editing...");
  // Line 21, where the cursor ends, shows the cursor block over the note.
  const int cursorLine = kNotes % 32 + 1;

  std::vector<std::string> missed = server.MissedCycles();
  if (missed.empty()) {
    // Every process cycle reached every client, so the whole burst reached
    // the tracker's port: all of it is entered, in order.
    EXPECT_EQ(lastEntered, lineNote(20));
    for (int line = 1; line <= 32; ++line) {
      if (line == cursorLine) continue;
      EXPECT_EQ(tracker.NoteName(line, 1), lineNote(line)) << line;
    }
    return;
  }
  // A client stalled beyond the server's timeout, and the server went on
  // without it: the events of those cycles never reached the port, and
  // which notes did is unknown here (the in-process burst test counts them
  // exactly). What is the tracker's own: every line holds a note of the
  // burst, none garbled, and it is still editing.
  std::printf("e2e: the JACK server missed %zu client cycles, first: %s\n", missed.size(),
              missed[0].c_str());
  int burstNotes = 0;
  for (int line = 1; line <= 32; ++line) {
    std::string name = tracker.NoteName(line, 1);
    for (int key = 0; key < 29; ++key) burstNotes += name == NameOf(24 + key);
  }
  EXPECT_GE(burstNotes, 31) << "lines with a note of the burst (the cursor's may hide one)";
}

TEST_F(E2eMidi, AKeyboardPluggedInLaterIsConnectedByItself) {
  MidiTracker tracker("midi_hotplug");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");

  // A program's output is left for the user to connect.
  MidiSource program;
  ASSERT_TRUE(program.OpenVirtual("kvtr-test-program", "out"));
  EXPECT_TRUE(WaitForConnection(server, "kvtr-test-program:out", false));
  TrackerSession::Sleep(ms(1500));  // at least one look for new keyboards
  EXPECT_TRUE(WaitForConnection(server, "kvtr-test-program:out", false)) << server.Connections();

  // A keyboard as JACK shows one that a2jmidid bridges from ALSA card client 20.
  const std::string keys = "Keys [20] (capture): Keys MIDI 1";
  for (int plug = 0; plug < 2; ++plug) {
    {
      MidiSource keyboard;
      ASSERT_TRUE(keyboard.OpenVirtual("a2j", keys));
      ASSERT_TRUE(WaitForConnection(server, "a2j:" + keys, true)) << "plug " << plug << ":\n"
                                                                  << server.Connections();
      keyboard.Send({0x90, static_cast<unsigned char>(64 + plug), 100});
      TrackerSession::Sleep(ms(300));
    }                                 // unplugged
    TrackerSession::Sleep(ms(1500));  // the tracker lets go before it comes back
  }
  program.Send({0x90, 72, 100});
  tracker.Keys({"Down"});
  ASSERT_TRUE(tracker.Shot("keyboard_notes"));
  EXPECT_EQ(tracker.NoteName(1, 1), "E-4");
  EXPECT_EQ(tracker.NoteName(2, 1), "F-4");
  EXPECT_EQ(tracker.NoteName(3, 1), "---");
}

TEST_F(E2eMidi, EndingTheTrackerClosesItsJackClients) {
  MidiTracker tracker("midi_end");
  const std::string keys = "Keys [20] (capture): Keys MIDI 1";
  MidiSource keyboard;
  ASSERT_TRUE(keyboard.OpenVirtual("a2j", keys));
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(WaitForConnection(server, "a2j:" + keys, true)) << server.Connections();

  kill(tracker.process().pid(), SIGTERM);
  int status = -1;
  ASSERT_TRUE(tracker.process().Wait(ms(5000), &status)) << "still running after SIGTERM";
  EXPECT_EQ(status, 0);
  // Gone from the graph at once: closed, not left for the server to find
  // dead (meanwhile the synchronous server holds up every cycle, and every
  // question put to it, by its client timeout).
  ToolResult graph = RunTool({"jack_lsp", "-s", server.name(), "-c"}, ms(3000));
  EXPECT_EQ(graph.status, 0) << "the JACK server did not answer";
  EXPECT_EQ(graph.output.find("KVTR"), std::string::npos) << graph.output;
}

TEST(E2eMidiNone, WithoutAnyMidiSystemTheTrackerRunsAndSaysSoOnce) {
  std::string none = "kvtr-no-server-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", none.c_str(), 1);
  TrackerSession tracker("midi_none");
  bool started = tracker.Start();
  unsetenv("JACK_DEFAULT_SERVER");
  ASSERT_TRUE(started);
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  ASSERT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"q"});
  EXPECT_EQ(tracker.WaitForText("typed", "C-3", [&] { return tracker.NoteName(1, 1); }), "C-3");

  std::ifstream log(tracker.artifactDir() + "/tracker.log");
  std::string line, all;
  int midiLines = 0, noise = 0;
  while (std::getline(log, line)) {
    all += line + "\n";
    if (line.find("MIDI") != std::string::npos) ++midiLines;
    for (const char* word : {"ALSA lib", "jack", "JACK server not", "Midi", "Cannot connect"})
      if (line.find(word) != std::string::npos && line.find("MIDI input") == std::string::npos)
        ++noise;
  }
  EXPECT_EQ(midiLines, 1) << all;
  EXPECT_EQ(noise, 0) << all;
}

}  // namespace
