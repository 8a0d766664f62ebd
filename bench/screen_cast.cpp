// The screen light's cost on a Wayland desktop: 1920 x 1080 frames as
// PipeWire hands them over (BGRx bytes, rows padded past the width) fed
// through the light's own capture step (ScreenLight::CaptureWith: the
// reduction to 18 x 6 cells, read where the frame lies, and the cells'
// hand-over) at 30 frames a second for a few seconds.  Prints the share of
// one core the capture thread spends and the time per frame.
//
//   bench_screen_cast [seconds]   (default 5)
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "lighting/ScreenLight.h"
#include "platform/ScreenCapture.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// PipeWire's buffers may be padded; 64 bytes more per row than the width.
constexpr int kStridePixels = kWidth + 16;
constexpr int kFramesPerSecond = 30;

// Hands out one of a few prepared frames in turn, as the stream would: a
// pointer into the buffer, never a copy.
class PipeWireLikeFrames final : public platform::ScreenCapture {
 public:
  PipeWireLikeFrames() {
    for (int f = 0; f < 4; ++f) {
      std::vector<std::uint32_t> frame(static_cast<std::size_t>(kStridePixels) * kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // BGRx bytes read as a little-endian word: 0xXXRRGGBB.
          const std::uint32_t r = (x * 255 / kWidth + f * 40) & 0xFF, g = (y * 255 / kHeight) & 0xFF,
                              b = ((x + y) / 8 + f * 20) & 0xFF;
          frame[static_cast<std::size_t>(y) * kStridePixels + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
      }
      m_frames.push_back(std::move(frame));
    }
  }
  bool Capture(platform::ScreenPixels& pixels) override {
    const auto& frame = m_frames[m_next++ % m_frames.size()];
    pixels.pixels = frame.data();
    pixels.width = kWidth;
    pixels.height = kHeight;
    pixels.stride = kStridePixels;
    pixels.redShift = 16;
    pixels.greenShift = 8;
    pixels.blueShift = 0;
    return true;
  }
  bool IsXWayland() const override { return false; }

 private:
  std::vector<std::vector<std::uint32_t>> m_frames;
  std::size_t m_next = 0;
};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  PipeWireLikeFrames frames;
  ScreenLight light([] { return nullptr; });
  light.Start(18, 6);
  // One warm-up frame, so that the first page faults are not counted.
  light.CaptureWith(frames);
  const int total = seconds * kFramesPerSecond;
  const auto period = std::chrono::microseconds(1000000 / kFramesPerSecond);
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  double busiest = 0;
  auto due = wallStart;
  for (int i = 0; i < total; ++i) {
    const double before = ThreadCpuSeconds();
    if (!light.CaptureWith(frames)) {
      std::fprintf(stderr, "the frame was not taken\n");
      return 1;
    }
    busiest = std::max(busiest, ThreadCpuSeconds() - before);
    due += period;
    std::this_thread::sleep_until(due);
  }
  const double cpu = ThreadCpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("screen cast at %d frames/s, %dx%d BGRx, stride %d bytes, %d frames over %.2f s\n", kFramesPerSecond,
              kWidth, kHeight, kStridePixels * 4, total, wall);
  std::printf("cpu: %.2f %% of a core (goal <= 2 %%)\n", 100.0 * cpu / wall);
  std::printf("per frame: %.1f us mean, %.1f us slowest\n", 1e6 * cpu / total, 1e6 * busiest);
  light.Stop();
  return 0;
}
