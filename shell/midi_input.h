// MIDI note input through RtMidi, the only place that names RtMidi.
//
// Open creates an input port named "KVTR" that other programs and keyboards
// connect to: on the ALSA sequencer when there is one, else on a running JACK
// server. ConnectHardware connects the tracker to every hardware MIDI source
// present that it is not yet connected to and lets go of sources that went
// away (so a keyboard plugged in again is connected again); the game runs it
// about once a second from the main loop.
//
// Threads: construction, Open, ConnectHardware, TakeNotes and destruction on
// the main thread. RtMidi delivers messages on threads of its own (one per
// open port) straight into a MidiNoteQueue; TakeNotes empties it. The queue
// outlives every port, and the destructor closes the ports first, so no
// message arrives into freed memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/midi_note_queue.h"

class RtMidiIn;

enum class MidiSystem { kAlsa, kJack };

// Whether a source, as RtMidi names it, is a hardware device: on ALSA a
// kernel (sound card) client, numbered 16..127 ("Keystation:Keystation MIDI 1
// 20:0"); on JACK a port of the "system" client, or one that a2jmidid or
// PipeWire bridges from such an ALSA client ("a2j:Keystation [20] (capture):
// ..."). ALSA's "Midi Through" and every program's own ports are not.
bool IsHardwareMidiSource(const std::string& name, MidiSystem system);

class KoMidiInput {
 public:
  KoMidiInput();
  ~KoMidiInput();
  KoMidiInput(const KoMidiInput&) = delete;
  KoMidiInput& operator=(const KoMidiInput&) = delete;

  // Opens the "KVTR" port, ALSA first, then JACK. Whatever the MIDI systems
  // print while they are tried is swallowed; false when neither works.
  bool Open();
  MidiSystem system() const { return system_; }
  void ConnectHardware();
  // The note-ons received since the last call, oldest first.
  void TakeNotes(std::vector<MidiNote>& out) { queue_.TakeAll(out); }
  // Names of the hardware sources connected now.
  std::vector<std::string> ConnectedSources() const;

 private:
  struct Connection;
  bool OpenOn(MidiSystem system);
  std::unique_ptr<RtMidiIn> NewInput();

  MidiNoteQueue queue_;  // first member: destroyed after the ports
  MidiSystem system_ = MidiSystem::kAlsa;
  std::unique_ptr<RtMidiIn> port_;
  std::vector<std::unique_ptr<Connection>> hardware_;
};
