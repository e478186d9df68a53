/*
 * Keeps the note-ons among raw MIDI messages and hands them from the sending threads to one taker;
 * Push parses before it locks, so rejected messages never touch the mutex.
 */
#include "shell/midi_note_queue.h"

bool ParseNoteOn(const unsigned char* bytes, size_t length, MidiNote* note) {
  constexpr unsigned char kNoteOn = 0x90;
  if (length < 3 || (bytes[0] & 0xF0) != kNoteOn) return false;
  if (bytes[1] > 127 || bytes[2] > 127 || bytes[2] == 0) return false;
  *note = MidiNote{bytes[1], bytes[2]};
  return true;
}

void MidiNoteQueue::Push(const unsigned char* bytes, size_t length) {
  MidiNote note{};
  if (!ParseNoteOn(bytes, length, &note)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (notes_.size() >= kMidiQueueCapacity) {
    ++dropped_;
    return;
  }
  notes_.push_back(note);
}

void MidiNoteQueue::TakeAll(std::vector<MidiNote>& out) {
  // Has to come before the swap: whatever out still held would otherwise become the queue's
  // content.
  out.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // The emptied buffer goes back in with its capacity, so pushes rarely allocate.
  notes_.swap(out);
}

size_t MidiNoteQueue::dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}
