// The loopback capture when its sound server goes away and comes back: the
// test runs a server of its own, stops it, starts it again, and expects
// the capture to deliver the tone played into the new server.  And while
// capturing is off, the server does not hear from the program at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "SoundServer.h"
#include "platform/AudioLoopback.h"
#include "tests/common/Deadline.h"
#include "tests/common/PrivateSoundServer.h"
#include "tests/common/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// The loudest value captured since the last call.
float Loudest(platform::AudioLoopback& loopback) {
  float loudest = 0.0f;
  loopback.TakePackets([&](const float* values, std::size_t frames) {
    for (std::size_t i = 0; i < frames * 2; ++i) loudest = std::max(loudest, std::abs(values[i]));
  });
  return loudest;
}

// Clients of the server that call themselves Kestrel.
int KestrelClients(const PrivateSoundServer& server) {
  const std::string count = RunCommand(server.Environment() +
                                       "pactl list clients | grep -c 'application.name = \"Kestrel\"'; true");
  return count.empty() ? -1 : std::stoi(count);
}

TEST(LoopbackReconnectTest, TheServerHearsNothingWhileCaptureIsOff) {
  if (!PrivateSoundServer::Installed()) GTEST_SKIP() << "no pulseaudio";
  PrivateSoundServer server("own");
  ASSERT_TRUE(server.Start());
  auto loopback = platform::AudioLoopback::Create(server.Address(), false);
  // Longer than the first retry: a capture that connected anyway has by now.
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(KestrelClients(server), 0);
  EXPECT_FALSE(loopback->Status().serverConnected);

  for (int round = 1; round <= 2; ++round) {
    loopback->SetCapturing(true);
    ASSERT_TRUE(PollUntil([&] { return loopback->Status().capturing; })) << "round " << round;
    EXPECT_EQ(KestrelClients(server), 1) << "round " << round;
    EXPECT_EQ(loopback->Status().reopenCount, round);
    loopback->SetCapturing(false);
    EXPECT_FALSE(loopback->Status().capturing) << "round " << round;
    EXPECT_TRUE(PollUntil([&] { return KestrelClients(server) == 0; })) << "round " << round;
  }
}

TEST(LoopbackReconnectTest, CaptureResumesWhenTheServerComesBack) {
  if (!PrivateSoundServer::Installed()) GTEST_SKIP() << "no pulseaudio";
  PrivateSoundServer server("own");
  ASSERT_TRUE(server.Start());
  const TempFolder toneFolder("kestrel-reconnect");
  ASSERT_TRUE(toneFolder.IsValid());
  const std::string tone = toneFolder.Path("tone.raw");
  WriteTone(tone, 440.0, 0.5f, 20.0);
  auto loopback = platform::AudioLoopback::Create(server.Address());
  ASSERT_TRUE(PollUntil([&] { return loopback->Status().capturing; }));
  EXPECT_EQ(loopback->Status().outputName, "own");

  server.Stop();
  EXPECT_TRUE(PollUntil([&] { return !loopback->Status().serverConnected; }));
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(PollUntil([&] { return loopback->Status().capturing; })) << "no capture after the server came back";
  EXPECT_GE(loopback->Status().reopenCount, 2);

  Loudest(*loopback);
  const std::string player =
      RunCommand(server.Environment() + "paplay --raw --format=float32le --rate=48000 --channels=2 --device=own " +
                 tone + " >/dev/null 2>&1 & echo $!");
  EXPECT_TRUE(PollUntil([&] { return Loudest(*loopback) > 0.3f; })) << "the tone did not arrive";
  RunCommand("kill " + player + " 2>/dev/null; true");
  loopback.reset();
}

}  // namespace

// A server stopped and started again at once, as the test above does,
// answers every time: the start waits for the old server to be gone and for
// the new one to answer, however busy the machine.
TEST(LoopbackReconnectTest, TheTestServerRestartsAtOnce) {
  if (!PrivateSoundServer::Installed()) GTEST_SKIP() << "no pulseaudio";
  PrivateSoundServer server("own");
  for (int round = 1; round <= 4; ++round) {
    ASSERT_TRUE(server.Start()) << "round " << round;
    EXPECT_TRUE(server.Answers()) << "round " << round;
    server.Stop();
    EXPECT_FALSE(server.Running()) << "round " << round;
  }
}
