// A fixed ring of N - 1 slots between exactly one producing and one
// consuming thread, without locks or allocation: the producer writes a slot
// and then publishes the new end, the consumer reads a slot and then
// publishes the new start. Push fails when the ring is full, Pop when it is
// empty; neither ever waits.
#pragma once

#include <atomic>
#include <cstddef>

template <typename T, size_t N>
class SpscQueue {
 public:
  // Producer thread.
  bool Push(const T& value) {
    const size_t end = end_.load(std::memory_order_relaxed);
    const size_t next = (end + 1) % N;
    if (next == start_.load(std::memory_order_acquire)) return false;
    slots_[end] = value;
    end_.store(next, std::memory_order_release);
    return true;
  }
  // Consumer thread.
  bool Pop(T& value) {
    const size_t start = start_.load(std::memory_order_relaxed);
    if (start == end_.load(std::memory_order_acquire)) return false;
    value = slots_[start];
    start_.store((start + 1) % N, std::memory_order_release);
    return true;
  }
  // Producer thread: whether a Push would succeed now (the consumer only
  // ever makes room).
  bool HasRoom() const {
    return (end_.load(std::memory_order_relaxed) + 1) % N != start_.load(std::memory_order_acquire);
  }

 private:
  T slots_[N] = {};
  std::atomic<size_t> start_{0};
  std::atomic<size_t> end_{0};
};
