// The spoken tracker end to end: the real program speaking to a speech
// server under the test's control (ssip_server.h, reached through
// SPEECHD_ADDRESS), driven with xdotool; and the same program with no
// server at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/song_steps.h"
#include "tests/e2e/ssip_server.h"
#include "tests/e2e/tracker_session.h"

namespace fs = std::filesystem;

namespace {

using ms = std::chrono::milliseconds;

// A socket path short enough for sockaddr_un, in the scenario's folder.
std::string SocketIn(const TrackerSession& tracker) { return tracker.artifactDir() + "/ssip.sock"; }

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += "[" + t + "] ";
  return all;
}

// Every text is preceded by a cancel of the one before.
void ExpectEachTextCancelsThePrevious(const std::vector<std::string>& log) {
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind("SPEAK ", 0) == 0) {
      EXPECT_TRUE(i > 0 && log[i - 1] == "CANCEL") << "entry " << i << ": " << log[i];
    }
  }
}

// The speech library's autospawn must not start a real server for the
// scenario: the home folder's speech settings forbid it.
void ForbidAutospawn(TrackerSession& tracker) {
  const std::string config = tracker.home() + "/.config";
  fs::create_directories(config + "/speech-dispatcher");
  std::ofstream(config + "/speech-dispatcher/speechd.conf") << "DisableAutoSpawn\n";
  tracker.SetEnvironment("XDG_CONFIG_HOME", config);
}

// The lines of the tracker's output (standard output and error) that speak
// of speech.
std::vector<std::string> SpeechLines(const TrackerSession& tracker) {
  std::ifstream log(tracker.artifactDir() + "/tracker.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);)
    if (line.find("speech") != std::string::npos) lines.push_back(line);
  return lines;
}

TEST(E2eSpeech, MovesANoteAndASaveAreSpokenInOrder) {
  TrackerSession tracker("speech");
  SongFile song(tracker, "e2e_speech");
  SsipTestServer server(SocketIn(tracker));
  ASSERT_TRUE(server.listening());
  tracker.SetEnvironment("SPEECHD_ADDRESS", server.address());
  ForbidAutospawn(tracker);
  ASSERT_TRUE(tracker.Start({"--speech"}));
  ASSERT_TRUE(server.WaitForSpoken("Speech on")) << Joined(server.Spoken());
  ASSERT_TRUE(tracker.FocusTracker());

  // Each step waits for its text, so the order on the server is the order
  // of the keys.
  const struct {
    std::vector<std::string> keys;
    std::string spoken;
  } steps[] = {
      {{"Down"}, "line 01, empty"},
      {{"Tab"}, "voice 2, empty"},
      {{"Right"}, "voice 2, volume 0"},
      {{"Left"}, "voice 2, empty"},
      {{"space"}, "editing"},
      {{"s"}, "C sharp 2"},
      {{"Up"}, "line 01, C sharp 2, volume 8, instrument 1"},
      {{"Page_Down"}, "position 01, pattern 00"},
      {{"Page_Up"}, "position 00, pattern 00"},
      {{"ctrl+alt+space"},
       "editing, position 00, pattern 00, line 01, voice 2, C sharp 2, "
       "volume 8, instrument 1, current instrument 1"},
      {{"ctrl+alt+v"}, "short"},
      {{"Down"}, "empty"},
      {{"ctrl+alt+v"}, "full"},
  };
  for (const auto& step : steps) {
    const size_t before = server.Spoken().size();
    tracker.Keys(step.keys);
    EXPECT_TRUE(server.WaitForSpoken(step.spoken, before))
        << "after " << step.keys[0] << ": " << Joined(server.Spoken());
  }
  tracker.Shot("after the moves");
  EXPECT_EQ(tracker.Status(), "Editing...");  // Ctrl+Alt+Space did not switch to Standby

  // The file name, typed and ended, then the save with its question.
  size_t before = server.Spoken().size();
  EnterFileName(tracker, song.name);
  EXPECT_TRUE(server.WaitForSpoken("file name", before)) << Joined(server.Spoken());
  EXPECT_TRUE(server.WaitForSpoken("underscore", before)) << Joined(server.Spoken());
  EXPECT_TRUE(server.WaitForSpoken(song.name, before)) << Joined(server.Spoken());
  before = server.Spoken().size();
  ASSERT_TRUE(SaveAnswering(tracker, "Return"));
  EXPECT_TRUE(server.WaitForSpoken(
      "Save song, There might be an existing File ! Do you really want to continue ?", before))
      << Joined(server.Spoken());
  EXPECT_TRUE(server.WaitForSpoken("File Saved...", before)) << Joined(server.Spoken());
  EXPECT_TRUE(fs::exists(song.path));

  ExpectEachTextCancelsThePrevious(server.Log());
  EXPECT_EQ(SpeechLines(tracker), std::vector<std::string>());
}

TEST(E2eSpeech, TheDesktopsScreenReaderTurnsSpeechOnUntilTheKeyTurnsItOff) {
  TrackerSession tracker("speech_screen_reader");
  SsipTestServer server(SocketIn(tracker));
  ASSERT_TRUE(server.listening());
  tracker.SetEnvironment("SPEECHD_ADDRESS", server.address());
  ForbidAutospawn(tracker);
  // GNOME's setting, read through GSettings from a key file of the home.
  const std::string settings = tracker.home() + "/.config/glib-2.0/settings";
  fs::create_directories(settings);
  std::ofstream(settings + "/keyfile")
      << "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=true\n";
  tracker.SetEnvironment("GSETTINGS_BACKEND", "keyfile");
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(server.WaitForSpoken("Speech on")) << Joined(server.Spoken());
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"ctrl+alt+s"});
  EXPECT_TRUE(server.WaitForSpoken("Speech off")) << Joined(server.Spoken());
  tracker.process().Stop(ms(3000));

  // The choice is remembered over the desktop's setting.
  TrackerSession again("speech_screen_reader_again");
  again.SetHome(tracker.home());
  again.SetEnvironment("SPEECHD_ADDRESS", server.address());
  again.SetEnvironment("XDG_CONFIG_HOME", tracker.home() + "/.config");
  again.SetEnvironment("GSETTINGS_BACKEND", "keyfile");
  const size_t before = server.Spoken().size();
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.FocusTracker());
  again.Keys({"Down"});
  again.Shot("after Down");
  TrackerSession::Sleep(ms(500));
  EXPECT_EQ(server.Spoken().size(), before) << Joined(server.Spoken());
}

TEST(E2eSpeech, WithoutAServerItSaysSoOnceAndWorks) {
  TrackerSession tracker("speech_none");
  tracker.SetEnvironment("SPEECHD_ADDRESS", "unix_socket:" + tracker.artifactDir() + "/none");
  ForbidAutospawn(tracker);
  ASSERT_TRUE(tracker.Start({"--speech"}, ""));
  EXPECT_EQ(tracker.WaitForStatus("No speech", ms(8000)), "No speech");
  ASSERT_TRUE(tracker.FocusTracker());
  tracker.Keys({"space"});
  EXPECT_EQ(tracker.WaitForStatus("Editing..."), "Editing...");
  tracker.Keys({"q"});
  EXPECT_EQ(tracker.WaitForText("note", "C-3", [&] { return tracker.NoteName(1, 1); }), "C-3");
  TrackerSession::Sleep(ms(500));
  const std::vector<std::string> lines = SpeechLines(tracker);
  ASSERT_EQ(lines.size(), 1u) << Joined(lines);
  EXPECT_EQ(lines[0].rfind("kvtr: no speech (", 0), 0u) << lines[0];
}

TEST(E2eSpeech, AServerThatHangsOrGoesAwayDoesNotStopTheTracker) {
  TrackerSession tracker("speech_gone");
  auto server = std::make_unique<SsipTestServer>(SocketIn(tracker));
  ASSERT_TRUE(server->listening());
  tracker.SetEnvironment("SPEECHD_ADDRESS", server->address());
  ForbidAutospawn(tracker);
  ASSERT_TRUE(tracker.Start({"--speech"}));
  ASSERT_TRUE(server->WaitForSpoken("Speech on"));
  ASSERT_TRUE(tracker.FocusTracker());

  // Stuck: texts go unanswered, the tracker edits on.
  server->SetStuck(true);
  tracker.Keys({"space", "Down", "Down", "q"});
  EXPECT_EQ(tracker.WaitForText("note", "C-3", [&] { return tracker.NoteName(3, 1); }), "C-3");
  EXPECT_EQ(tracker.Status(), "Editing...");

  // Gone: one line on standard error, "No speech", editing goes on.
  server.reset();
  tracker.Keys({"Down", "Down"});
  EXPECT_EQ(tracker.WaitForStatus("No speech", ms(8000)), "No speech");
  tracker.Keys({"w"});
  EXPECT_EQ(tracker.WaitForText("note", "D-3", [&] { return tracker.NoteName(6, 1); }), "D-3");
  EXPECT_EQ(SpeechLines(tracker).size(), 1u) << Joined(SpeechLines(tracker));

  // Back: the key with a server there speaks again.
  server = std::make_unique<SsipTestServer>(SocketIn(tracker));
  ASSERT_TRUE(server->listening());
  tracker.Keys({"ctrl+alt+s"});
  EXPECT_TRUE(server->WaitForSpoken("Speech on")) << Joined(server->Spoken());
  tracker.Keys({"Up"});
  EXPECT_TRUE(server->WaitForSpoken("line 05, D 3, volume 8, instrument 1"))
      << Joined(server->Spoken());
}

}  // namespace
