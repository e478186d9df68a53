// The output device's periods. Unless its configuration says otherwise,
// OpenAL Soft mixes for a playback device in periods of 1024 frames with
// three of them in the sound server's buffer: about 70 ms between a note
// and the loudspeaker, too slow to play in time. Where the user has not
// chosen (no ALSOFT_CONF, and neither period_size nor periods in any
// configuration file OpenAL Soft reads), the tracker asks for periods of
// kShortPeriodFrames with three in the buffer, by pointing ALSOFT_CONF at a
// file of its own while the library reads its configuration.
//
// Main thread, around the process's first OpenAL call: the object made
// before it and destroyed after it (OpenAL Soft reads its configuration
// once), which puts the environment back and removes the file.
#pragma once

#include <string>

class ShortOutputPeriods {
 public:
  static constexpr int kShortPeriodFrames = 256;
  static constexpr int kShortPeriods = 3;

  ShortOutputPeriods();
  ~ShortOutputPeriods();
  ShortOutputPeriods(const ShortOutputPeriods&) = delete;
  ShortOutputPeriods& operator=(const ShortOutputPeriods&) = delete;

  // Whether the periods were asked for.
  bool asked() const { return !file_.empty(); }

  // Whether the text of a configuration file sets period_size or periods
  // (in any section; commented lines do not count).
  static bool SetsPeriods(const std::string& configText);

 private:
  std::string file_;
};
