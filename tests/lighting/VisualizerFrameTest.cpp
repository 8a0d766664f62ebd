// The music light's frame from known samples: what lights, what decays, the
// smoothing and the composition of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "VisualizerTestSupport.h"
#include "lighting/ColourStyles.h"
#include "lighting/VisualizerFrame.h"

namespace {

using Levels = VisualizerFrame::Levels256;

int LitCells(const LightPicture& picture, std::uint32_t background) {
  return static_cast<int>(std::count_if(picture.cells.begin(), picture.cells.end(),
                                        [&](std::uint32_t c) { return c != background; }));
}

// Plain colours make lit and unlit cells easy to tell apart.
void PlainColours(VisualizerFrame& frame) {
  frame.Settings().foregroundStyle = 2;  // red
  frame.Settings().backgroundStyle = 0;  // black
}

TEST(VisualizerFrameTest, SineLightsItsBand) {
  // Bin b is band b: levels 4b to 4b + 3, spread by the moving average.  A
  // full-scale sine fills its band and, through the leakage of the half of
  // the ring that has no window, lights the rest of the spectrum less; a
  // quiet one lights its band alone.
  struct Case {
    double bin;
    float amplitude;
    bool alone;
  };
  for (const Case c : {Case{20.0, 1.0f, false}, Case{5.0, 1.0f, false}, Case{20.0, 0.05f, true}, Case{40.0, 0.05f, true}}) {
    VisualizerFrame frame;
    PlainColours(frame);
    LightPicture picture;
    frame.Decay();
    PushSamples(frame, Sine(c.bin, c.amplitude, 256));
    frame.Finish(picture);
    const auto& display = frame.DisplayLevels();
    const int band = static_cast<int>(4 * c.bin) + 2;
    const auto peak = std::max_element(display.begin(), display.end()) - display.begin();
    EXPECT_NEAR(static_cast<double>(peak), band, 8.0) << "bin " << c.bin << " amplitude " << c.amplitude;
    EXPECT_NE(picture.At(band, 63), 0u) << "bin " << c.bin;
    if (c.amplitude == 1.0f) {
      EXPECT_GT(display[static_cast<std::size_t>(band)], 0.9f) << "bin " << c.bin;
    }
    if (c.alone) {
      for (int x = 0; x < kPictureColumns; ++x) {
        if (std::abs(x - band) > 40) {
          EXPECT_EQ(picture.At(x, 63), 0u) << "bin " << c.bin << " column " << x;
        }
      }
    } else {
      EXPECT_LT(display[255], 0.5f * display[static_cast<std::size_t>(band)]) << "bin " << c.bin;
    }
  }
}

TEST(VisualizerFrameTest, SilenceDecaysToNothingWithin30Frames) {
  VisualizerFrame frame;
  PlainColours(frame);
  LightPicture picture;
  frame.Decay();
  PushSamples(frame, Sine(20.0, 1.0f, 256));
  frame.Finish(picture);
  ASSERT_GT(LitCells(picture, 0), 0);
  const float before = frame.Levels()[82];
  // The ring must be emptied by silence too.
  frame.Decay();
  PushSamples(frame, std::vector<float>(256, 0.0f));
  frame.Finish(picture);
  EXPECT_LT(frame.Levels()[82], before);
  int frames = 1;
  while (LitCells(picture, 0) > 0 && frames < 60) {
    frame.Decay();
    frame.Finish(picture);
    ++frames;
  }
  EXPECT_LE(frames, 30);
  EXPECT_EQ(LitCells(picture, 0), 0);
}

TEST(VisualizerFrameTest, LevelsKeepTheDecayShareEachFrame) {
  VisualizerFrame frame;
  LightPicture picture;
  frame.Decay();
  PushSamples(frame, Sine(20.0, 1.0f, 256));
  frame.Finish(picture);
  frame.Decay();
  PushSamples(frame, std::vector<float>(256, 0.0f));
  frame.Finish(picture);
  // From now on nothing raises the levels: each frame keeps 80 %, each band
  // takes the level of its first column, then the moving average spreads
  // them.
  const Levels start = frame.Levels();
  frame.Decay();
  Levels expected = start;
  for (float& level : expected) level *= 0.8f;
  for (std::size_t k = 0; k < 64; ++k) std::fill_n(&expected[4 * k + 1], 3, expected[4 * k]);
  VisualizerFrame::Smooth(expected, 1, 8);
  frame.Finish(picture);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(frame.Levels()[i], expected[i], 1e-6) << i;
}

TEST(VisualizerFrameTest, HueAdvancesFiveDegreesAndWraps) {
  VisualizerFrame frame;
  LightPicture picture;
  for (int i = 0; i < 73; ++i) frame.Finish(picture);
  EXPECT_NEAR(frame.Hue(), 5.0, 1e-9);  // 73 x 5 = 365
}

struct SmoothingCase {
  const char* name;
  int mode;
  int width;
  std::vector<std::pair<int, float>> input;     // other levels are 0
  std::vector<std::pair<int, float>> expected;  // levels checked afterwards
};

TEST(VisualizerFrameTest, SmoothingModes) {
  const std::vector<SmoothingCase> cases = {
      // Blocks of two: each pair takes its average, the last pair too.
      {"blocks", 0, 2, {{10, 1.0f}, {254, 0.5f}}, {{10, 0.5f}, {11, 0.5f}, {9, 0.0f}, {254, 0.25f}, {255, 0.25f}}},
      // The first block is the average of levels 0 .. n-1.
      {"first block", 0, 4, {{0, 0.8f}}, {{0, 0.2f}, {3, 0.2f}, {4, 0.0f}}},
      // Moving average of 2n+1 values, in place and in increasing order:
      // a single 1.0 at 100 with n = 1 leaves 1/3 at 99, then 100 takes
      // (1/3 + 1 + 0) / 3 and 101 takes (4/9 + 0 + 0) / 3.
      {"moving", 1, 1, {{100, 1.0f}}, {{99, 1.0f / 3}, {100, 4.0f / 9}, {101, 4.0f / 27}, {98, 0.0f}}},
      // The edges: level 0 becomes the average of levels 0 .. n, level 255
      // that of 255 - n .. 255.
      {"edges", 1, 2, {{0, 0.9f}, {255, 0.6f}}, {{0, 0.3f}, {255, 0.2f}}},
  };
  for (const auto& c : cases) {
    Levels levels{};
    for (auto [i, v] : c.input) levels[static_cast<std::size_t>(i)] = v;
    VisualizerFrame::Smooth(levels, c.mode, c.width);
    for (auto [i, v] : c.expected) EXPECT_NEAR(levels[static_cast<std::size_t>(i)], v, 1e-6) << c.name << " level " << i;
  }
}

TEST(VisualizerFrameTest, CompositionLightsRowsStrictlyAboveTheirThreshold) {
  LightPicture foreground, background, out;
  foreground.cells.fill(0x111111);
  background.cells.fill(0x222222);
  Levels display{};
  display[10] = 32.0f / 64.0f;  // exactly the threshold of row 32
  display[11] = 0.99f;
  display[5] = 0.05f + 0.49f;   // the meter reaches about half way to both ends
  VisualizerFrame::Compose(display, foreground, background, out);
  EXPECT_EQ(out.At(10, 32), 0x222222u);
  EXPECT_EQ(out.At(10, 33), 0x111111u);
  EXPECT_EQ(out.At(11, 1), 0x111111u);   // 0.99 > 63/64
  EXPECT_EQ(out.At(11, 63), 0x111111u);
  // Row 0 shows only the meter.
  EXPECT_EQ(out.At(11, 0), 0x222222u);
  EXPECT_EQ(out.At(127, 0), 0x111111u);
  EXPECT_EQ(out.At(128, 0), 0x111111u);
  EXPECT_EQ(out.At(65, 0), 0x111111u);   // 0.49 > (127 - 65) / 128
  EXPECT_EQ(out.At(64, 0), 0x222222u);   // 0.49 < 63 / 128
  EXPECT_EQ(out.At(190, 0), 0x111111u);
  EXPECT_EQ(out.At(191, 0), 0x222222u);
}

TEST(VisualizerFrameTest, WhiteOnWhiteIsAllWhiteWhateverTheSound) {
  for (bool loud : {false, true}) {
    VisualizerFrame frame;
    frame.Settings().foregroundStyle = 1;
    frame.Settings().backgroundStyle = 1;
    LightPicture picture;
    frame.Decay();
    if (loud) PushSamples(frame, Sine(7.0, 1.0f, 256));
    frame.Finish(picture);
    const std::uint32_t white = PackRgb(254, 254, 254);  // 255 scaled by 255 / 256
    EXPECT_TRUE(std::all_of(picture.cells.begin(), picture.cells.end(), [&](std::uint32_t c) { return c == white; }))
        << (loud ? "with a tone" : "in silence");
  }
}

}  // namespace

namespace {

// A frame painted for a few rows, or for a few cells of them, shows on
// those cells exactly what a whole frame shows there, for every style in
// front and behind, and leaves the other cells as they were.
TEST(VisualizerFrameTest, FramePaintedForSomeCellsMatchesTheWholeFrameOnThem) {
  constexpr std::uint64_t kRows = (std::uint64_t{1} << 0) | (std::uint64_t{1} << 7) | (std::uint64_t{1} << 17) |
                                  (std::uint64_t{1} << 57);
  PictureColumns someColumns{};
  for (const int x : {0, 5, 63, 64, 130, 200, 255}) {
    someColumns[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
  }
  constexpr std::uint32_t kUntouched = 0x123456;
  for (const PictureColumns& columns : {kAllPictureColumns, someColumns}) {
    for (int style = 0; style < kColourStyleCount; ++style) {
      for (const bool front : {true, false}) {
        SCOPED_TRACE(std::to_string(style) + (front ? " in front" : " behind") +
                     (columns == kAllPictureColumns ? ", all columns" : ", some columns"));
        VisualizerFrame whole, some;
        for (VisualizerFrame* frame : {&whole, &some}) {
          frame->Settings().foregroundStyle = front ? style : 1;
          frame->Settings().backgroundStyle = front ? 0 : style;
          frame->Settings().backgroundBrightness = 70;
          frame->Decay();
          PushSamples(*frame, Sine(12.0, 0.6f, 256));
        }
        some.SetRows(kRows);
        some.SetColumns(columns);
        LightPicture full, part;
        part.cells.fill(kUntouched);
        whole.Finish(full);
        some.Finish(part);
        for (int y = 0; y < kPictureRows; ++y) {
          for (int x = 0; x < kPictureColumns; ++x) {
            const bool painted = HasRow(kRows, y) && HasColumn(columns, x);
            ASSERT_EQ(part.At(x, y), painted ? full.At(x, y) : kUntouched) << "column " << x << " row " << y;
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The ring holds the newest 256 samples however the sound server cuts
// them into packets: fewer than fill the ring, more than it holds, or a
// packet that ends on a half-filled group.  Each split of one stream gives
// the spectrum of its last 256 samples pushed at once.
TEST(VisualizerFrameTest, RingHoldsTheNewestSamplesWhateverThePacketSizes) {
  // Neither a period of 256 nor a constant, so a sample out of place or
  // out of order changes the spectrum.
  std::vector<float> stream = Sine(7.3, 0.4f, 700);
  const std::vector<float> chirp = Sine(31.0, 0.2f, 700);
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] += chirp[i] * static_cast<float>(i) / 700.0f;
  VisualizerFrame reference;
  PushSamples(reference, std::vector<float>(stream.end() - 256, stream.end()));
  LightPicture picture;
  reference.Finish(picture);

  const std::vector<std::vector<std::size_t>> splits = {
      {700}, {1, 699}, {255, 257, 188}, {256, 444}, {600, 3, 97}, {100, 100, 100, 100, 100, 100, 100}};
  for (const auto& split : splits) {
    std::string name;
    for (const std::size_t size : split) name += std::to_string(size) + " ";
    SCOPED_TRACE("packets of " + name);
    VisualizerFrame frame;
    std::size_t at = 0;
    for (const std::size_t size : split) {
      PushSamples(frame, std::vector<float>(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                            stream.begin() + static_cast<std::ptrdiff_t>(at + size)));
      at += size;
    }
    ASSERT_EQ(at, stream.size());
    frame.Finish(picture);
    for (std::size_t k = 0; k < frame.Spectrum().size(); ++k) {
      ASSERT_EQ(frame.Spectrum()[k], reference.Spectrum()[k]) << "bin " << k;
    }
  }

  // One stereo frame is half a group: its two values count, the missing
  // two are silence, and it moves the ring by one sample.
  VisualizerFrame whole, halves;
  const float pair[2] = {0.3f, 0.5f};
  const float padded[4] = {0.3f, 0.5f, 0.0f, 0.0f};
  PushSamples(whole, std::vector<float>(stream.begin(), stream.begin() + 300));
  PushSamples(halves, std::vector<float>(stream.begin(), stream.begin() + 300));
  whole.PushPacket(padded, 2);
  halves.PushPacket(pair, 1);
  whole.Finish(picture);
  halves.Finish(picture);
  for (std::size_t k = 0; k < whole.Spectrum().size(); ++k) {
    ASSERT_EQ(halves.Spectrum()[k], whole.Spectrum()[k]) << "bin " << k;
  }
}

}  // namespace
