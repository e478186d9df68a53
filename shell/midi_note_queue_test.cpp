// The queue between the MIDI system's threads and the main loop: which
// messages become notes, that concurrent senders lose nothing and keep their
// order, and the bound.
#include "shell/midi_note_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(MidiNoteQueue, OnlyNoteOnsWithAVelocityBecomeNotes) {
  struct Case {
    std::vector<unsigned char> bytes;
    bool isNote;
    MidiNote note;
  } cases[] = {
      {{0x90, 60, 100}, true, {60, 100}},
      {{0x9F, 0, 1}, true, {0, 1}},          // channel 16, lowest note
      {{0x95, 127, 127}, true, {127, 127}},  // channel 6, highest note
      {{0x90, 60, 0}, false, {}},            // velocity 0 is a note-off
      {{0x80, 60, 64}, false, {}},           // note-off
      {{0xB0, 7, 100}, false, {}},           // controller
      {{0xE0, 0, 64}, false, {}},            // pitch bend
      {{0xA0, 60, 10}, false, {}},           // key pressure
      {{0xF8}, false, {}},                   // clock
      {{0x90, 60}, false, {}},               // cut short
      {{0x90, 0x80, 100}, false, {}},        // data byte with the status bit
      {{0x90, 60, 0xC0}, false, {}},
      {{}, false, {}},
  };
  for (const Case& c : cases) {
    MidiNote got{-1, -1};
    EXPECT_EQ(ParseNoteOn(c.bytes.data(), c.bytes.size(), &got), c.isNote)
        << "first byte " << (c.bytes.empty() ? -1 : c.bytes[0]);
    if (c.isNote) {
      EXPECT_EQ(got, c.note);
    }
  }
}

TEST(MidiNoteQueue, ConcurrentSendersLoseNothingAndKeepTheirOrder) {
  // Fewer notes than the queue holds, so however slowly the taker runs, none may go.
  constexpr int kSenders = 4, kNotesEach = 1000;
  MidiNoteQueue queue;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&queue, s] {
      for (int i = 0; i < kNotesEach; ++i) {
        // The sender in the velocity, a running count in the note.
        unsigned char on[] = {0x90, static_cast<unsigned char>(i % 128),
                              static_cast<unsigned char>(s + 1)};
        unsigned char off[] = {0x80, static_cast<unsigned char>(i % 128), 0};
        queue.Push(on, 3);
        queue.Push(off, 3);
      }
    });
  }
  // The main loop takes while the senders still send.
  std::vector<MidiNote> all, batch;
  auto take = [&] {
    queue.TakeAll(batch);
    all.insert(all.end(), batch.begin(), batch.end());
  };
  while (all.size() < static_cast<size_t>(kSenders * kNotesEach)) take();
  for (std::thread& t : senders) t.join();
  take();
  EXPECT_EQ(queue.dropped(), 0u);
  ASSERT_EQ(all.size(), static_cast<size_t>(kSenders * kNotesEach));
  int next[kSenders] = {};
  for (const MidiNote& n : all) {
    int s = n.velocity - 1;
    ASSERT_GE(s, 0);
    ASSERT_LT(s, kSenders);
    EXPECT_EQ(n.note, next[s] % 128) << "sender " << s;
    next[s] += 1;
  }
  for (int s = 0; s < kSenders; ++s) EXPECT_EQ(next[s], kNotesEach);
}

TEST(MidiNoteQueue, BeyondTheCapacityNewNotesAreDroppedAndCounted) {
  MidiNoteQueue queue;
  for (size_t i = 0; i < kMidiQueueCapacity + 10; ++i) {
    unsigned char on[] = {0x90, static_cast<unsigned char>(i % 128), 100};
    queue.Push(on, 3);
  }
  std::vector<MidiNote> notes;
  queue.TakeAll(notes);
  ASSERT_EQ(notes.size(), kMidiQueueCapacity);
  EXPECT_EQ(notes.back().note, static_cast<int>((kMidiQueueCapacity - 1) % 128));
  EXPECT_EQ(queue.dropped(), 10u);
  queue.TakeAll(notes);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
