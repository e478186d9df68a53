// Note-ons from MIDI on their way from the MIDI system's threads to the main
// loop. Push runs on whatever thread delivers a message (RtMidi's input
// thread, or a JACK process thread per connected port, so several may push
// at once); TakeAll runs on the main thread once per loop pass. A mutex
// guards the queue; it is held only to append or to swap the buffer out.
//
// Only note-ons with a velocity above 0 are kept: note-offs (also the
// note-on with velocity 0 that stands for one), controllers and system
// messages are dropped at the door. At most kMidiQueueCapacity notes wait;
// beyond that new notes are dropped and counted.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

struct MidiNote {
  int note;      // 0..127, MIDI 60 = middle C
  int velocity;  // 1..127

  bool operator==(const MidiNote& other) const {
    return note == other.note && velocity == other.velocity;
  }
};

constexpr size_t kMidiQueueCapacity = 4096;

// The note-on a raw MIDI message carries (any channel), if it is one.
bool ParseNoteOn(const unsigned char* bytes, size_t length, MidiNote* note);

class MidiNoteQueue {
 public:
  // Any thread.
  void Push(const unsigned char* bytes, size_t length);
  // Main thread: the waiting notes in arrival order, replacing out's content.
  void TakeAll(std::vector<MidiNote>& out);
  size_t dropped() const;

 private:
  mutable std::mutex mutex_;
  std::vector<MidiNote> notes_;
  size_t dropped_ = 0;
};
