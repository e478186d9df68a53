// Which MIDI sources the tracker connects to by itself: hardware only, told
// apart by the names RtMidi gives them on ALSA and on JACK.
#include "shell/midi_input.h"

#include <gtest/gtest.h>

namespace {

TEST(MidiInput, HardwareSourcesAreToldApartByName) {
  struct Case {
    const char* name;
    MidiSystem system;
    bool hardware;
  } cases[] = {
      {"Keystation 49:Keystation 49 MIDI 1 20:0", MidiSystem::kAlsa, true},
      {"USB Midi:USB Midi MIDI 1 24:1", MidiSystem::kAlsa, true},
      {"Card:Port 127:0", MidiSystem::kAlsa, true},
      {"Card:Port 16:0", MidiSystem::kAlsa, true},
      {"Midi Through:Midi Through Port-0 14:0", MidiSystem::kAlsa, false},
      {"System:Timer 0:0", MidiSystem::kAlsa, false},
      {"VMPK Output:out 128:0", MidiSystem::kAlsa, false},
      {"sender:out 130:0", MidiSystem::kAlsa, false},
      {"no numbers", MidiSystem::kAlsa, false},
      {"Odd:Port 20:x", MidiSystem::kAlsa, false},
      {"Odd:Port 2000:0", MidiSystem::kAlsa, false},
      {"system:midi_capture_1", MidiSystem::kJack, true},
      {"a2j:Keystation 49 [20] (capture): Keystation 49 MIDI 1", MidiSystem::kJack, true},
      {"a2j:Midi Through [14] (capture): Midi Through Port-0", MidiSystem::kJack, false},
      {"a2j:VMPK Output [129] (capture): out", MidiSystem::kJack, false},
      {"Midi-Bridge:Keystation 49:(capture_0) Keystation 49 MIDI 1", MidiSystem::kJack, true},
      {"Midi-Bridge:Midi Through:(capture_0) Midi Through Port-0", MidiSystem::kJack, false},
      {"sender:out", MidiSystem::kJack, false},
      {"KVTR:KVTR", MidiSystem::kJack, false},
      // A JACK program whose port name merely looks like an ALSA card port.
      {"synth:Port 20:0", MidiSystem::kJack, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsHardwareMidiSource(c.name, c.system), c.hardware) << c.name;
}

}  // namespace
