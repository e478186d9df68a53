// The live output's stream on a real output device (OpenAL Soft's null
// backend in the tests): resting stops it and pauses the device's mixer,
// waking lets it play again.
#include "audio/output_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;

TEST(OutputStream, RestPausesTheDeviceAndWakeLetsItPlayAgain) {
  std::unique_ptr<OutputStream> stream = OutputStream::Open(kRate);
  ASSERT_NE(stream, nullptr);
  std::vector<float> tick(kRate / 10, 0.25f);  // a tenth of a second
  auto queueSecond = [&] {
    for (int i = 0; i < 10; ++i) stream->Queue(tick.data(), static_cast<int>(tick.size()));
  };
  auto playedIn = [&](int millis) {
    const int before = stream->QueuedFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    return before - stream->QueuedFrames();
  };

  queueSecond();
  stream->Play();
  EXPECT_TRUE(stream->Playing());
  EXPECT_GT(playedIn(200), 0);

  stream->Rest();
  EXPECT_FALSE(stream->Playing());
  EXPECT_EQ(stream->QueuedFrames(), 0) << "what was queued is dropped";
  // A paused device mixes nothing, even for a source told to play.
  queueSecond();
  stream->Play();
  EXPECT_EQ(playedIn(200), 0);

  stream->Wake();
  EXPECT_GT(playedIn(200), 0);
  EXPECT_TRUE(stream->Playing());
}

}  // namespace
