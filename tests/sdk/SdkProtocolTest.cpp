// The packets of the lighting-program protocol, from byte tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/SdkProtocol.h"

using namespace sdk;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes HeaderBytes(std::uint32_t device, std::uint32_t id, std::uint32_t size) {
  Bytes b = {'O', 'R', 'G', 'B'};
  for (std::uint32_t v : {device, id, size}) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A reader of the answers, written from the published layout and kept
// apart from the code under test.
struct Cursor {
  const Bytes& b;
  std::size_t at = 0;
  std::uint32_t U32() {
    std::uint32_t v = b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
    at += 4;
    return v;
  }
  std::uint16_t U16() {
    std::uint16_t v = static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
    at += 2;
    return v;
  }
  std::string Text() {
    const std::uint16_t n = U16();
    EXPECT_GT(n, 0) << "a text always carries its terminator";
    EXPECT_EQ(b.at(at + n - 1), 0) << "text at " << at;
    std::string s(reinterpret_cast<const char*>(&b.at(at)), n - 1);
    at += n;
    return s;
  }
};

Controller SmallKeyboard() {
  Controller c;
  c.name = "K87";
  c.vendor = "Kestrel";
  c.description = "d";
  c.version = "1.0.2";
  c.serial = "";
  c.location = "L";
  c.activeMode = 1;
  Mode direct;
  direct.name = "Direct";
  direct.flags = ModeFlag::PerLedColour;
  direct.colourMode = ColourMode::PerLed;
  Mode wave;
  wave.name = "Wave";
  wave.value = 3;
  wave.flags = ModeFlag::Speed | ModeFlag::Brightness;
  wave.speedMax = 4;
  wave.brightnessMax = 4;
  wave.speed = 2;
  wave.brightness = 3;
  c.modes = {direct, wave};
  c.zoneName = "Keyboard";
  c.gridRows = 1;
  c.gridColumns = 3;
  c.matrix = {0, kNoLed, 1};
  c.ledNames = {"Esc", "F1"};
  c.ledValues = {0x29, 0x3A};
  c.colours = {0x0000FF, 0x00FF00};
  return c;
}

}  // namespace

TEST(SdkPacketReader, CutsPacketsFromAnyFeedingAndStopsForGoodAtABadHeader) {
  struct Case {
    const char* what;
    Bytes stream;
    std::size_t chunk;  // fed this many bytes at a time
    std::vector<std::uint32_t> ids;
    bool broken;
  };
  const Bytes two = Cat(Cat(HeaderBytes(0, 40, 4), {3, 0, 0, 0}), HeaderBytes(0, 0, 0));
  const Case cases[] = {
      {"two packets at once", two, two.size(), {40, 0}, false},
      {"one byte at a time", two, 1, {40, 0}, false},
      {"header only so far", HeaderBytes(0, 1050, 8), 16, {}, false},
      {"wrong magic after a good packet", Cat(HeaderBytes(0, 0, 0), {'O', 'R', 'G', 'X'}), 64, {0}, true},
      {"wrong first byte", {'G', 'E', 'T', ' '}, 64, {}, true},
      {"data size over 1 MiB", HeaderBytes(0, 1050, kMaxDataSize + 1), 64, {}, true},
      {"data size of exactly 1 MiB waits for the data", HeaderBytes(0, 1050, kMaxDataSize), 64, {}, false},
      {"a packet after a bad one is not read", Cat(HeaderBytes(0, 0, 0xFFFFFFFF), HeaderBytes(0, 0, 0)), 64, {}, true},
  };
  for (const Case& c : cases) {
    PacketReader reader;
    std::vector<std::uint32_t> ids;
    bool broken = false;
    for (std::size_t at = 0; at < c.stream.size(); at += c.chunk) {
      reader.Feed(c.stream.data() + at, std::min(c.chunk, c.stream.size() - at));
      Packet packet;
      for (;;) {
        const auto status = reader.Next(packet);
        if (status == PacketReader::Status::Packet) {
          ids.push_back(packet.header.id);
          continue;
        }
        broken = status == PacketReader::Status::Broken;
        break;
      }
    }
    EXPECT_EQ(ids, c.ids) << c.what;
    EXPECT_EQ(broken, c.broken) << c.what;
  }
}

TEST(SdkPacketReader, KeepsTheDataOfEachPacket) {
  PacketReader reader;
  const Bytes stream = Cat(Cat(HeaderBytes(7, 50, 4), {'a', 'b', 0, 'z'}), HeaderBytes(0, 1100, 0));
  reader.Feed(stream.data(), stream.size());
  Packet packet;
  ASSERT_EQ(reader.Next(packet), PacketReader::Status::Packet);
  EXPECT_EQ(packet.header.device, 7u);
  EXPECT_EQ(packet.data, (Bytes{'a', 'b', 0, 'z'}));
  EXPECT_EQ(ReadClientName(packet.data), "ab");
  ASSERT_EQ(reader.Next(packet), PacketReader::Status::Packet);
  EXPECT_TRUE(packet.data.empty());
  EXPECT_EQ(reader.Pending(), 0u);
}

TEST(SdkPacket, HeaderIsMagicThenThreeLittleEndianWords) {
  EXPECT_EQ(MakePacket(1, 1050, {9}), Cat(HeaderBytes(1, 1050, 1), {9}));
  EXPECT_EQ(MakePacket(0, 40, U32Data(4)), (Bytes{'O', 'R', 'G', 'B', 0, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(EmptyProfileList(), (Bytes{6, 0, 0, 0, 0, 0}));
}

// The controller block at each version: fields come and go as published.
TEST(SdkControllerData, LaysOutTheKeyboardForEachVersion) {
  for (std::uint32_t version : {0u, 1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const Bytes data = ControllerData(SmallKeyboard(), version);
    Cursor c{data};
    EXPECT_EQ(c.U32(), data.size());
    EXPECT_EQ(c.U32(), 5u) << "keyboard type";
    EXPECT_EQ(c.Text(), "K87");
    if (version >= 1) {
      EXPECT_EQ(c.Text(), "Kestrel");
    }
    EXPECT_EQ(c.Text(), "d");
    EXPECT_EQ(c.Text(), "1.0.2");
    EXPECT_EQ(c.Text(), "");
    EXPECT_EQ(c.Text(), "L");
    ASSERT_EQ(c.U16(), 2) << "modes";
    EXPECT_EQ(c.U32(), 1u) << "active mode";
    for (const char* name : {"Direct", "Wave"}) {
      EXPECT_EQ(c.Text(), name);
      const std::uint32_t value = c.U32();
      const std::uint32_t flags = c.U32();
      c.U32();  // speed min
      const std::uint32_t speedMax = c.U32();
      std::uint32_t brightnessMax = 0;
      if (version >= 3) {
        c.U32();
        brightnessMax = c.U32();
      }
      c.U32();
      c.U32();  // colours min, max
      const std::uint32_t speed = c.U32();
      std::uint32_t brightness = 0;
      if (version >= 3) brightness = c.U32();
      c.U32();  // direction
      const std::uint32_t colourMode = c.U32();
      EXPECT_EQ(c.U16(), 0) << "mode colours";
      if (std::string(name) == "Wave") {
        EXPECT_EQ(value, 3u);
        EXPECT_EQ(flags, ModeFlag::Speed | ModeFlag::Brightness);
        EXPECT_EQ(speedMax, 4u);
        EXPECT_EQ(speed, 2u);
        if (version >= 3) {
          EXPECT_EQ(brightnessMax, 4u);
          EXPECT_EQ(brightness, 3u);
        }
      } else {
        EXPECT_EQ(colourMode, ColourMode::PerLed);
      }
    }
    ASSERT_EQ(c.U16(), 1) << "zones";
    EXPECT_EQ(c.Text(), "Keyboard");
    EXPECT_EQ(c.U32(), 2u) << "matrix zone";
    EXPECT_EQ(c.U32(), 2u);
    EXPECT_EQ(c.U32(), 2u);
    EXPECT_EQ(c.U32(), 2u) << "LEDs min, max, count";
    EXPECT_EQ(c.U16(), 8 + 4 * 3) << "matrix length";
    EXPECT_EQ(c.U32(), 1u);
    EXPECT_EQ(c.U32(), 3u);
    EXPECT_EQ(c.U32(), 0u);
    EXPECT_EQ(c.U32(), kNoLed);
    EXPECT_EQ(c.U32(), 1u);
    if (version >= 4) {
      EXPECT_EQ(c.U16(), 0) << "segments";
    }
    ASSERT_EQ(c.U16(), 2) << "LEDs";
    EXPECT_EQ(c.Text(), "Esc");
    EXPECT_EQ(c.U32(), 0x29u);
    EXPECT_EQ(c.Text(), "F1");
    EXPECT_EQ(c.U32(), 0x3Au);
    ASSERT_EQ(c.U16(), 2) << "colours";
    EXPECT_EQ(c.U32(), 0x0000FFu);
    EXPECT_EQ(c.U32(), 0x00FF00u);
    EXPECT_EQ(c.at, data.size()) << "nothing after the colours";
  }
}

TEST(SdkRequests, ColourUpdatesReadOnlyWhatTheirSizesHold) {
  // data_size, count, colours
  const Bytes leds = {14, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0};
  ASSERT_TRUE(ReadUpdateLeds(leds));
  EXPECT_EQ(*ReadUpdateLeds(leds), (std::vector<std::uint32_t>{0x030201, 0x060504}));
  struct Case {
    const char* what;
    Bytes data;
  };
  const Case broken[] = {
      {"count beyond the data", {14, 0, 0, 0, 3, 0, 1, 2, 3, 0, 4, 5, 6, 0}},
      {"size field larger than the packet", {99, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0}},
      {"size field smaller than the colours", {6, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0}},
      {"no count", {4, 0, 0, 0}},
      {"huge count, few bytes", {10, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4}},
  };
  for (const Case& c : broken) EXPECT_FALSE(ReadUpdateLeds(c.data)) << c.what;

  const Bytes zone = {14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xAA, 0xBB, 0xCC, 0};
  ASSERT_TRUE(ReadUpdateZoneLeds(zone));
  EXPECT_EQ(ReadUpdateZoneLeds(zone)->zone, 0u);
  EXPECT_EQ(ReadUpdateZoneLeds(zone)->colours, (std::vector<std::uint32_t>{0xCCBBAA}));
  EXPECT_FALSE(ReadUpdateZoneLeds({14, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0xAA, 0xBB, 0xCC, 0}));

  const Bytes single = {5, 0, 0, 0, 0x11, 0x22, 0x33, 0};
  ASSERT_TRUE(ReadUpdateSingleLed(single));
  EXPECT_EQ(ReadUpdateSingleLed(single)->index, 5);
  EXPECT_EQ(ReadUpdateSingleLed(single)->colour, 0x332211u);
  EXPECT_FALSE(ReadUpdateSingleLed({5, 0, 0, 0, 0x11}));
}

TEST(SdkRequests, ModeChangeReadsBackAtEveryVersion) {
  Mode mode = SmallKeyboard().modes[1];
  mode.flags |= ModeFlag::ModeSpecificColour;
  mode.colours = {0x123456};
  mode.coloursMin = mode.coloursMax = 1;
  mode.colourMode = ColourMode::ModeSpecific;
  mode.direction = 1;
  for (std::uint32_t version : {0u, 3u, 4u}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const Bytes block = ModeData(mode, version);
    // size, mode index 1, the mode block
    Bytes data(8 + block.size(), 0);
    std::copy(block.begin(), block.end(), data.begin() + 8);
    data[0] = static_cast<std::uint8_t>(data.size());
    data[4] = 1;
    const auto change = ReadModeChange(data, version);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->index, 1);
    Mode expected = mode;
    if (version < 3) expected.brightness = expected.brightnessMax = expected.brightnessMin = 0;
    EXPECT_EQ(change->mode, expected);
    // Cut anywhere, the block is no mode.
    for (std::size_t cut = 0; cut < data.size(); cut += 7) {
      Bytes shorter(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_FALSE(ReadModeChange(shorter, version)) << "cut at " << cut;
    }
  }
}
