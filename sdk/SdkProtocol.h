#pragma once
// The lighting-program protocol's packets: the 16-byte header ("ORGB", the
// device index, the packet id and the data size, all little endian), the
// reader that cuts a byte stream into packets, the server's answers and
// the client requests the keyboard acts on.  Nothing here touches a socket
// or the keyboard: the server (sdk/SdkServer.h) feeds bytes in and sends
// what comes out, so every packet can be checked from a byte table.
//
// Thread rules: any thread; nothing is shared.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

// The highest protocol version served; a client asking for less is
// answered at its own version.
constexpr std::uint32_t kHighestVersion = 4;
constexpr std::size_t kHeaderSize = 16;
// A packet announcing more data than this is not one a lighting program
// sends (a full-keyboard update is under 400 bytes): the connection closes
// rather than buffer it.
constexpr std::uint32_t kMaxDataSize = 1u << 20;

namespace PacketId {
constexpr std::uint32_t ControllerCount = 0;
constexpr std::uint32_t ControllerData = 1;
constexpr std::uint32_t ProtocolVersion = 40;
constexpr std::uint32_t SetClientName = 50;
constexpr std::uint32_t DeviceListUpdated = 100;
constexpr std::uint32_t ProfileList = 150;
constexpr std::uint32_t SaveProfile = 151;
constexpr std::uint32_t LoadProfile = 152;
constexpr std::uint32_t DeleteProfile = 153;
constexpr std::uint32_t PluginList = 200;
constexpr std::uint32_t ResizeZone = 1000;
constexpr std::uint32_t UpdateLeds = 1050;
constexpr std::uint32_t UpdateZoneLeds = 1051;
constexpr std::uint32_t UpdateSingleLed = 1052;
constexpr std::uint32_t SetCustomMode = 1100;
constexpr std::uint32_t UpdateMode = 1101;
constexpr std::uint32_t SaveMode = 1102;
}  // namespace PacketId

// Mode flag bits and colour modes as clients read them.
namespace ModeFlag {
constexpr std::uint32_t Speed = 1u << 0;
constexpr std::uint32_t DirectionLeftRight = 1u << 1;
constexpr std::uint32_t DirectionUpDown = 1u << 2;
constexpr std::uint32_t DirectionHorizontalVertical = 1u << 3;
constexpr std::uint32_t Brightness = 1u << 4;
constexpr std::uint32_t PerLedColour = 1u << 5;
constexpr std::uint32_t ModeSpecificColour = 1u << 6;
constexpr std::uint32_t RandomColour = 1u << 7;
}  // namespace ModeFlag
namespace ColourMode {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t PerLed = 1;
constexpr std::uint32_t ModeSpecific = 2;
constexpr std::uint32_t Random = 3;
}  // namespace ColourMode
constexpr std::int32_t kKeyboardType = 5;
constexpr std::int32_t kMatrixZone = 2;
constexpr std::uint32_t kNoLed = 0xFFFFFFFFu;

struct Header {
  std::uint32_t device = 0;
  std::uint32_t id = 0;
  std::uint32_t size = 0;
};

struct Packet {
  Header header;
  std::vector<std::uint8_t> data;
};

// Cuts the bytes a client sends into packets.  A header with another magic
// or a data size over kMaxDataSize breaks the stream for good: nothing
// after it can be trusted to start a packet.
class PacketReader {
 public:
  enum class Status { Packet, NeedMore, Broken };
  void Feed(const std::uint8_t* bytes, std::size_t length);
  Status Next(Packet& packet);
  // Bytes held that are not a whole packet yet.
  std::size_t Pending() const { return m_buffer.size() - m_start; }

 private:
  std::vector<std::uint8_t> m_buffer;
  std::size_t m_start = 0;
  bool m_broken = false;
};

// A whole packet: header and data.
std::vector<std::uint8_t> MakePacket(std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& data);

// Colours travel as 0x00BBGGRR (red in the low byte), the order the
// keyboard's stored colours use too.

struct Mode {
  std::string name;
  std::int32_t value = 0;
  std::uint32_t flags = 0;
  std::uint32_t speedMin = 0;
  std::uint32_t speedMax = 0;
  std::uint32_t brightnessMin = 0;
  std::uint32_t brightnessMax = 0;
  std::uint32_t coloursMin = 0;
  std::uint32_t coloursMax = 0;
  std::uint32_t speed = 0;
  std::uint32_t brightness = 0;
  std::uint32_t direction = 0;
  std::uint32_t colourMode = ColourMode::None;
  std::vector<std::uint32_t> colours;
  bool operator==(const Mode&) const = default;
};

// The keyboard as one controller with one matrix zone holding every LED.
struct Controller {
  std::string name;
  std::string vendor;
  std::string description;
  std::string version;
  std::string serial;
  std::string location;
  std::int32_t activeMode = 0;
  std::vector<Mode> modes;
  std::string zoneName;
  std::uint32_t gridRows = 0;
  std::uint32_t gridColumns = 0;
  // gridRows * gridColumns LED indexes, row by row; kNoLed where no key is.
  std::vector<std::uint32_t> matrix;
  std::vector<std::string> ledNames;
  std::vector<std::uint32_t> ledValues;
  std::vector<std::uint32_t> colours;  // wire colours, one per LED
};

// The data of the answers.
std::vector<std::uint8_t> U32Data(std::uint32_t value);
std::vector<std::uint8_t> ControllerData(const Controller& controller, std::uint32_t version);
// The keyboard keeps no lighting-program profiles: an empty list.
std::vector<std::uint8_t> EmptyProfileList();

// The data of requests; none when the data does not hold what its size
// fields say.
std::optional<std::uint32_t> ReadU32(const std::vector<std::uint8_t>& data);
// The name up to its terminator (or the end), control characters dropped.
std::string ReadClientName(const std::vector<std::uint8_t>& data);
std::optional<std::vector<std::uint32_t>> ReadUpdateLeds(const std::vector<std::uint8_t>& data);
struct ZoneColours {
  std::uint32_t zone = 0;
  std::vector<std::uint32_t> colours;
};
std::optional<ZoneColours> ReadUpdateZoneLeds(const std::vector<std::uint8_t>& data);
struct SingleLed {
  std::int32_t index = 0;
  std::uint32_t colour = 0;
};
std::optional<SingleLed> ReadUpdateSingleLed(const std::vector<std::uint8_t>& data);
struct ModeChange {
  std::int32_t index = 0;
  Mode mode;
};
// Update mode and save mode carry the same block, laid out for `version`.
std::optional<ModeChange> ReadModeChange(const std::vector<std::uint8_t>& data, std::uint32_t version);
// The mode block alone, as ControllerData writes it (for the tests and the
// fuzz target, which check that a written mode reads back).
std::vector<std::uint8_t> ModeData(const Mode& mode, std::uint32_t version);

}  // namespace sdk
