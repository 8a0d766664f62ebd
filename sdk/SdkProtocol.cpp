#include "sdk/SdkProtocol.h"

#include <algorithm>
#include <cstring>

namespace sdk {
namespace {

constexpr std::uint8_t kMagic[4] = {'O', 'R', 'G', 'B'};

class Writer {
 public:
  void U16(std::uint16_t v) {
    m_bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Length with the terminator, the text, the terminator.  A text too long
  // for the 16-bit length is cut: a name is never that long.
  void Text(const std::string& text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFE);
    U16(static_cast<std::uint16_t>(length + 1));
    m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    m_bytes.push_back(0);
  }
  void Bytes(const std::vector<std::uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
  std::vector<std::uint8_t>& Result() { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// Reads fields in order; once a field runs past the end every later read
// fails too, so a caller checks Ok() once at the end.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& data) : m_data(data) {}
  bool Take(std::size_t n) {
    if (!m_ok || m_data.size() - m_at < n) {
      m_ok = false;
      return false;
    }
    m_at += n;
    return true;
  }
  std::uint32_t U32() {
    if (!Take(4)) return 0;
    const std::uint8_t* p = &m_data[m_at - 4];
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint16_t U16() {
    if (!Take(2)) return 0;
    const std::uint8_t* p = &m_data[m_at - 2];
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  std::string Text() {
    const std::uint16_t length = U16();
    if (!Take(length)) return {};
    const char* p = reinterpret_cast<const char*>(&m_data[m_at - length]);
    std::string text(p, length);
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
  }
  std::vector<std::uint32_t> Colours(std::size_t count) {
    std::vector<std::uint32_t> colours;
    // The count is checked against what is there before anything is made.
    if (!m_ok || (m_data.size() - m_at) / 4 < count) {
      m_ok = false;
      return colours;
    }
    colours.reserve(count);
    for (std::size_t i = 0; i < count; ++i) colours.push_back(U32());
    return colours;
  }
  bool Ok() const { return m_ok; }

 private:
  const std::vector<std::uint8_t>& m_data;
  std::size_t m_at = 0;
  bool m_ok = true;
};

std::uint32_t LittleU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteMode(Writer& w, const Mode& mode, std::uint32_t version) {
  w.Text(mode.name);
  w.I32(mode.value);
  w.U32(mode.flags);
  w.U32(mode.speedMin);
  w.U32(mode.speedMax);
  if (version >= 3) {
    w.U32(mode.brightnessMin);
    w.U32(mode.brightnessMax);
  }
  w.U32(mode.coloursMin);
  w.U32(mode.coloursMax);
  w.U32(mode.speed);
  if (version >= 3) w.U32(mode.brightness);
  w.U32(mode.direction);
  w.U32(mode.colourMode);
  w.U16(static_cast<std::uint16_t>(std::min<std::size_t>(mode.colours.size(), 0xFFFF)));
  for (std::size_t i = 0; i < mode.colours.size() && i < 0xFFFF; ++i) w.U32(mode.colours[i]);
}

Mode ReadMode(Reader& r, std::uint32_t version) {
  Mode mode;
  mode.name = r.Text();
  mode.value = r.I32();
  mode.flags = r.U32();
  mode.speedMin = r.U32();
  mode.speedMax = r.U32();
  if (version >= 3) {
    mode.brightnessMin = r.U32();
    mode.brightnessMax = r.U32();
  }
  mode.coloursMin = r.U32();
  mode.coloursMax = r.U32();
  mode.speed = r.U32();
  if (version >= 3) mode.brightness = r.U32();
  mode.direction = r.U32();
  mode.colourMode = r.U32();
  mode.colours = r.Colours(r.U16());
  return mode;
}

// The block's own size field counts itself; a field that says less than
// the block's fixed part, or more than the packet holds, makes it no block.
bool SizeFits(std::uint32_t declared, std::size_t fixedPart, std::size_t packetSize) {
  return declared >= fixedPart && declared <= packetSize;
}

}  // namespace

void PacketReader::Feed(const std::uint8_t* bytes, std::size_t length) {
  if (m_broken || length == 0) return;
  // Taken packets are dropped before the buffer grows, so a long session
  // keeps no more than one packet's bytes.
  if (m_start > 0 && m_start == m_buffer.size()) {
    m_buffer.clear();
    m_start = 0;
  } else if (m_start > 4096 && m_start * 2 > m_buffer.size()) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
  }
  m_buffer.insert(m_buffer.end(), bytes, bytes + length);
}

PacketReader::Status PacketReader::Next(Packet& packet) {
  if (m_broken) return Status::Broken;
  const std::size_t held = m_buffer.size() - m_start;
  const std::uint8_t* p = m_buffer.data() + m_start;
  // A wrong magic is known from its first differing byte: a client that
  // speaks something else is not kept waiting for sixteen bytes.
  for (std::size_t i = 0; i < 4 && i < held; ++i) {
    if (p[i] != kMagic[i]) {
      m_broken = true;
      return Status::Broken;
    }
  }
  if (held < kHeaderSize) return Status::NeedMore;
  Header header{LittleU32(p + 4), LittleU32(p + 8), LittleU32(p + 12)};
  if (header.size > kMaxDataSize) {
    m_broken = true;
    return Status::Broken;
  }
  if (held - kHeaderSize < header.size) return Status::NeedMore;
  packet.header = header;
  packet.data.assign(p + kHeaderSize, p + kHeaderSize + header.size);
  m_start += kHeaderSize + header.size;
  return Status::Packet;
}

std::vector<std::uint8_t> MakePacket(std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& data) {
  Writer w;
  w.Bytes({kMagic[0], kMagic[1], kMagic[2], kMagic[3]});
  w.U32(device);
  w.U32(id);
  w.U32(static_cast<std::uint32_t>(data.size()));
  w.Bytes(data);
  return std::move(w.Result());
}

std::vector<std::uint8_t> U32Data(std::uint32_t value) {
  Writer w;
  w.U32(value);
  return std::move(w.Result());
}

std::vector<std::uint8_t> ModeData(const Mode& mode, std::uint32_t version) {
  Writer w;
  WriteMode(w, mode, version);
  return std::move(w.Result());
}

std::vector<std::uint8_t> ControllerData(const Controller& c, std::uint32_t version) {
  Writer w;
  w.U32(0);  // the size, filled in at the end
  w.I32(kKeyboardType);
  w.Text(c.name);
  if (version >= 1) w.Text(c.vendor);
  w.Text(c.description);
  w.Text(c.version);
  w.Text(c.serial);
  w.Text(c.location);
  w.U16(static_cast<std::uint16_t>(c.modes.size()));
  w.I32(c.activeMode);
  for (const Mode& mode : c.modes) WriteMode(w, mode, version);
  // One zone of every LED, laid out as the keyboard's light grid.
  w.U16(1);
  w.Text(c.zoneName);
  w.I32(kMatrixZone);
  const auto count = static_cast<std::uint32_t>(c.ledNames.size());
  w.U32(count);
  w.U32(count);
  w.U32(count);
  const bool grid = c.gridRows > 0 && c.gridColumns > 0 && c.matrix.size() == std::size_t{c.gridRows} * c.gridColumns;
  if (grid) {
    w.U16(static_cast<std::uint16_t>(8 + 4 * c.matrix.size()));
    w.U32(c.gridRows);
    w.U32(c.gridColumns);
    for (std::uint32_t cell : c.matrix) w.U32(cell);
  } else {
    w.U16(0);
  }
  if (version >= 4) w.U16(0);  // no segments
  w.U16(static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < c.ledNames.size(); ++i) {
    w.Text(c.ledNames[i]);
    w.U32(i < c.ledValues.size() ? c.ledValues[i] : static_cast<std::uint32_t>(i));
  }
  w.U16(static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) w.U32(i < c.colours.size() ? c.colours[i] : 0);
  auto& bytes = w.Result();
  const auto size = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((size >> (8 * i)) & 0xFF);
  return std::move(bytes);
}

std::vector<std::uint8_t> EmptyProfileList() {
  Writer w;
  w.U32(6);
  w.U16(0);
  return std::move(w.Result());
}

std::optional<std::uint32_t> ReadU32(const std::vector<std::uint8_t>& data) {
  Reader r(data);
  const std::uint32_t value = r.U32();
  if (!r.Ok()) return std::nullopt;
  return value;
}

std::string ReadClientName(const std::vector<std::uint8_t>& data) {
  std::string name;
  for (std::uint8_t b : data) {
    if (b == 0) break;
    if (b >= 0x20 && b != 0x7F) name.push_back(static_cast<char>(b));
    if (name.size() >= 256) break;
  }
  return name;
}

std::optional<std::vector<std::uint32_t>> ReadUpdateLeds(const std::vector<std::uint8_t>& data) {
  Reader r(data);
  const std::uint32_t size = r.U32();
  const std::uint16_t count = r.U16();
  auto colours = r.Colours(count);
  if (!r.Ok() || !SizeFits(size, 6 + 4 * std::size_t{count}, data.size())) return std::nullopt;
  return colours;
}

std::optional<ZoneColours> ReadUpdateZoneLeds(const std::vector<std::uint8_t>& data) {
  Reader r(data);
  ZoneColours zone;
  const std::uint32_t size = r.U32();
  zone.zone = r.U32();
  const std::uint16_t count = r.U16();
  zone.colours = r.Colours(count);
  if (!r.Ok() || !SizeFits(size, 10 + 4 * std::size_t{count}, data.size())) return std::nullopt;
  return zone;
}

std::optional<SingleLed> ReadUpdateSingleLed(const std::vector<std::uint8_t>& data) {
  Reader r(data);
  SingleLed led;
  led.index = r.I32();
  led.colour = r.U32();
  if (!r.Ok()) return std::nullopt;
  return led;
}

std::optional<ModeChange> ReadModeChange(const std::vector<std::uint8_t>& data, std::uint32_t version) {
  Reader r(data);
  ModeChange change;
  const std::uint32_t size = r.U32();
  change.index = r.I32();
  change.mode = ReadMode(r, version);
  if (!r.Ok() || size > data.size() || size < 8) return std::nullopt;
  return change;
}

}  // namespace sdk
