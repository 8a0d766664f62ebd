// Feeds arbitrary bytes to the lighting-program server's packet reader, as
// a client's connection would, and every packet to the request readers at
// each version.  A packet never holds more than its header says, nor more
// than the limit; a colour update never has more colours than its count;
// a mode that reads back is written and read again as the same mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sdk/SdkProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sdk;
  PacketReader reader;
  // Fed in two parts, as a socket may split it.
  const std::size_t half = size / 2;
  reader.Feed(data, half);
  reader.Feed(data + half, size - half);
  Packet packet;
  while (reader.Next(packet) == PacketReader::Status::Packet) {
    if (packet.data.size() != packet.header.size || packet.header.size > kMaxDataSize) std::abort();
    if (auto colours = ReadUpdateLeds(packet.data)) {
      if (6 + 4 * colours->size() > packet.data.size()) std::abort();
    }
    if (auto zone = ReadUpdateZoneLeds(packet.data)) {
      if (10 + 4 * zone->colours.size() > packet.data.size()) std::abort();
    }
    ReadUpdateSingleLed(packet.data);
    ReadClientName(packet.data);
    for (std::uint32_t version = 0; version <= kHighestVersion; ++version) {
      const auto change = ReadModeChange(packet.data, version);
      if (!change) continue;
      std::vector<std::uint8_t> again = {0, 0, 0, 0, 0, 0, 0, 0};
      const auto block = ModeData(change->mode, version);
      again.insert(again.end(), block.begin(), block.end());
      const auto length = static_cast<std::uint32_t>(again.size());
      for (int i = 0; i < 4; ++i) again[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
      const auto back = ReadModeChange(again, version);
      if (!back || !(back->mode == change->mode)) std::abort();
    }
  }
  return 0;
}
