// The tray picture's scaling into the tray's square and the StatusNotifier
// pixmap bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/linux/ui/TrayPicture.h"

namespace {

constexpr uint32_t kClear = 0;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

}  // namespace

TEST(TrayPicture, FitsIntoTheBoxCentredAndAveraged) {
  struct Case {
    const char* what;
    std::vector<uint32_t> pixels;
    int width, height, boxWidth, boxHeight;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"same size: unchanged", {kRed, kBlue, kBlue, kRed}, 2, 2, 2, 2, {kRed, kBlue, kBlue, kRed}},
      {"halved: each box pixel averages four",
       {kRed, kRed, kBlue, kBlue,  //
        kRed, kRed, kBlue, kBlue,  //
        kBlue, kBlue, kRed, kRed,  //
        kBlue, kBlue, kRed, kRed},
       4, 4, 2, 2, {kRed, kBlue, kBlue, kRed}},
      {"one opaque pixel of four: a quarter of everything", {kRed, kClear, kClear, kClear}, 2, 2, 1, 1,
       {0x40400000}},
      {"wide picture: centred between clear rows", {kRed, kBlue}, 2, 1, 2, 3,
       {kClear, kClear, kRed, kBlue, kClear, kClear}},
      {"tall picture: centred between clear columns", {kRed, kBlue}, 1, 2, 3, 2, {kClear, kRed, kClear, kClear, kBlue, kClear}},
      {"enlarged: each source pixel repeated", {kRed, kBlue}, 2, 1, 4, 2, {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}},
      {"too few pixels: a clear box", {kRed}, 2, 2, 2, 1, {kClear, kClear}},
      {"no picture: a clear box", {}, 0, 0, 1, 2, {kClear, kClear}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::FitPicture(c.pixels, c.width, c.height, c.boxWidth, c.boxHeight), c.expected);
  }
}

TEST(TrayPicture, PixmapBytesAreStraightArgbInNetworkOrder) {
  struct Case {
    uint32_t premultiplied;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {0xFF102030, {0xFF, 0x10, 0x20, 0x30}},
      // Half covered: the colour is undone from the alpha (0x40 of 0x80 is 0x80 of 0xFF).
      {0x80400020, {0x80, 0x80, 0x00, 0x40}},
      {0x00000000, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.premultiplied);
    EXPECT_EQ(platform::NetworkArgbBytes({c.premultiplied}), c.bytes);
  }
  EXPECT_EQ(platform::NetworkArgbBytes({0xFF000001, 0xFF000002}),
            (std::vector<uint8_t>{0xFF, 0, 0, 1, 0xFF, 0, 0, 2}));
}
