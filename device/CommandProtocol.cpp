#include "device/CommandProtocol.h"

#include <algorithm>
#include <array>
#include <set>

#include "device/ProtocolPacer.h"
#include "device/ProtocolState.h"
#include "device/ReportTransport.h"
#include "model/AssignmentType.h"
#include "model/LightCapability.h"

namespace {

constexpr std::uint8_t kKeyMapCommand = 0x8D;
constexpr std::uint8_t kMacroCommand = 0x8E;
constexpr std::uint8_t kLightModeCommand = 0x88;
constexpr std::uint8_t kLightParameterCommand = 0x89;
constexpr std::uint8_t kCustomColourCommand = 0x8B;
constexpr std::uint8_t kStreamChunkCommand = 0xF1;

// Between a light mode and its parameters, as between the chunks of a key
// map: the keyboard drops reports that follow each other too closely.
constexpr int kPauseAfterLightMode = 10;

// A chunk report: command, declared length, little-endian offset.
HidReport ChunkHeader(std::uint8_t command, int length, int offset) {
  HidReport report{};
  report[1] = command;
  report[2] = static_cast<std::uint8_t>(length & 0xFF);
  report[3] = static_cast<std::uint8_t>(offset & 0xFF);
  report[4] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
  return report;
}

}  // namespace

struct CommandProtocol::SlotContent {
  std::uint32_t key = 0;
  bool shortcut = false;
  int total = 0;                       // a macro's declared length
  std::vector<std::uint8_t> bytes;     // macro buffer, or shortcut report without its slot
  std::vector<std::uint8_t> identity;  // what the slot holds once written
};

bool CommandProtocol::SendMacro(int slot, const std::vector<std::uint8_t>& buffer, int total) {
  m_context.pacer.Pause(10);
  const int last = total / 60;
  for (int k = 0; k <= last; ++k) {
    // Each chunk advances by 59 bytes, but the last one declares its length
    // as if chunks held 60: that is what the keyboard expects.
    HidReport report = ChunkHeader(kMacroCommand, k < last ? 59 : total - 60 * last, 59 * k);
    report[5] = static_cast<std::uint8_t>(slot & 0xFF);
    CopyChunk(buffer, static_cast<std::size_t>(59 * k), &report[6], 59);
    m_context.pacer.Pause(100);
    if (!m_context.transport.WriteReport(report)) return false;
  }
  return true;
}

void CommandProtocol::SendShortcut(int slot, HidReport report) {
  report[5] = static_cast<std::uint8_t>(slot & 0xFF);
  m_context.pacer.Pause(10);
  m_context.transport.WriteReport(report);
}

bool CommandProtocol::WriteMacros(const ProtocolInputs& inputs, bool* sentAny) {
  auto& slots = m_context.state.macroSlots;
  auto& held = m_context.state.held.macroSlots;
  slots.clear();
  const std::vector<KeyAssignment>& assignments = inputs.stored.assignments;

  // Macros first, in store order, then shortcuts.
  std::vector<SlotContent> contents;
  for (const auto& assignment : assignments) {
    if (assignment.macro_type != AssignmentType::Macro) continue;
    const MacroContent* found = inputs.stored.FindMacro(assignment.macro_value);
    static const std::vector<MacroEvent> kNoRows;
    const std::vector<MacroEvent>& rows = found ? found->events : kNoRows;
    // The event count is one byte: a macro with more rows than that (only
    // a store written by something else can hold one) would be announced
    // with a wrapped count, so it is not sent and its key gets no entry.
    if (!CommandMacroFits(rows.size())) {
      ++m_context.state.refusedMacros;
      continue;
    }
    SlotContent content;
    content.key = static_cast<std::uint32_t>(assignment.key_code);
    content.bytes = BuildCommandMacroBuffer(found ? &found->macro : nullptr, rows);
    content.total = CommandMacroLength(rows.size());
    contents.push_back(std::move(content));
  }
  for (const auto& assignment : assignments) {
    if (assignment.macro_type != AssignmentType::Shortcut) continue;
    const auto events = CommandShortcutEvents(assignment.macro_value);
    HidReport report{};
    report[1] = kMacroCommand;
    report[2] = static_cast<std::uint8_t>(events.size());
    report[6] = 1;
    report[7] = static_cast<std::uint8_t>(events.size() / 3);
    for (std::size_t i = 0; i < events.size() && 8 + i < report.size(); ++i) report[8 + i] = events[i];
    SlotContent content;
    content.key = static_cast<std::uint32_t>(assignment.key_code);
    content.shortcut = true;
    content.bytes.assign(report.begin(), report.end());
    contents.push_back(std::move(content));
  }
  for (auto& content : contents) {
    content.identity = content.bytes;
    content.identity.push_back(content.shortcut ? 1 : 0);
    content.identity.push_back(static_cast<std::uint8_t>(content.total & 0xFF));
    content.identity.push_back(static_cast<std::uint8_t>((content.total >> 8) & 0xFF));
  }

  // A macro keeps the slot that already holds it, so that assigning or
  // removing one macro does not move (and resend) all the others.  The
  // rest take the lowest slots left, which on a keyboard this program
  // knows nothing of are 0, 1, 2 ... in order.
  std::vector<int> chosen(contents.size(), -1);
  std::set<int> taken;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    for (const auto& [slot, identity] : held) {
      if (!taken.count(slot) && identity == contents[i].identity) {
        chosen[i] = slot;
        taken.insert(slot);
        break;
      }
    }
  }
  int next = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (chosen[i] >= 0) continue;
    while (taken.count(next)) ++next;
    chosen[i] = next;
    taken.insert(next);
  }

  for (std::size_t i = 0; i < contents.size(); ++i) {
    const SlotContent& content = contents[i];
    const int slot = chosen[i];
    const auto known = held.find(slot);
    if (known == held.end() || known->second != content.identity) {
      if (sentAny) *sentAny = true;
      // Not known until every chunk went through.
      held.erase(slot);
      if (content.shortcut) {
        HidReport report{};
        std::copy(content.bytes.begin(), content.bytes.end(), report.begin());
        SendShortcut(slot, report);
      } else if (!SendMacro(slot, content.bytes, content.total)) {
        return false;
      }
      held[slot] = content.identity;
    }
    slots[content.key] = slot;
  }
  return true;
}

void CommandProtocol::SendKeyMap(const std::vector<KeyAssignment>& assignments) {
  const auto map = BuildCommandKeyMap(assignments, m_context.layout, m_context.state.macroSlots);
  auto& held = m_context.state.held.keyMap;
  if (held == map) return;
  held.clear();
  // 110 keys (220 bytes) are declared although every chunk carries 60 bytes.
  for (int j = 0; j < 4; ++j) {
    HidReport report = ChunkHeader(kKeyMapCommand, j < 3 ? 60 : 40, 60 * j);
    CopyChunk(map, static_cast<std::size_t>(60 * j), &report[5], 60);
    m_context.pacer.Pause(10);
    m_context.transport.WriteReport(report);
  }
  held = map;
}

void CommandProtocol::WriteKeyAssignments(const ProtocolInputs& inputs) {
  // The key map goes out even when a macro could not be written: keys whose
  // macro did not arrive simply get no entry.
  bool sentMacros = false;
  WriteMacros(inputs, &sentMacros);
  if (sentMacros) m_context.pacer.Pause(20);
  SendKeyMap(inputs.stored.assignments);
}

void CommandProtocol::WriteLighting(const ProtocolInputs& inputs) {
  if (!inputs.stored.light) return;
  const LightSetting& light = *inputs.stored.light;
  auto& held = m_context.state.held.light;
  if (!m_context.state.LightModeSent) {
    // Cleared before the transfer: a selection asked for while it is on
    // its way is kept for the next write.
    m_context.state.LightModeSent = true;
    HidReport mode{};
    mode[1] = kLightModeCommand;
    mode[3] = static_cast<std::uint8_t>(light.mode & 0xFF);
    // The newly selected mode starts with parameters the keyboard chose,
    // so the stored ones follow whatever was sent before.
    held.reset();
    if (!m_context.transport.WriteReport(mode)) {
      m_context.state.LightModeSent = false;
      return;
    }
    m_context.pacer.Pause(kPauseAfterLightMode);
  }
  HidReport parameters{};
  parameters[1] = kLightParameterCommand;
  parameters[3] = static_cast<std::uint8_t>((light.direction & 3) * 16 + (light.colorful != 0 ? 0x80 : 0) +
                                            (light.speed & 0x0F));
  for (int i = 0; i < 3; ++i) parameters[4 + i] = ColourByte(light.color_value, i);
  parameters[7] = static_cast<std::uint8_t>(light.brightness & 0xFF);
  if (held == parameters) return;
  held.reset();
  if (m_context.transport.WriteReport(parameters)) held = parameters;
}

void CommandProtocol::WriteKeyLights(const ProtocolInputs& inputs) {
  // The colours of the scheme the light page shows: what was painted there
  // is what the keyboard gets.
  const std::vector<KeyLight>& rows = inputs.stored.keyLights;
  std::vector<KeyColour> colours;
  colours.reserve(rows.size());
  for (const auto& row : rows) {
    colours.push_back({static_cast<std::uint32_t>(row.key_code), static_cast<std::uint32_t>(row.key_rgb)});
  }
  const auto buffer = BuildColourBuffer(colours, m_context.layout, 0xFF);
  auto& held = m_context.state.held.keyLights;
  if (held == buffer) return;
  held.clear();
  // 440 bytes (110 keys) are declared.
  for (int i = 0; i < 8; ++i) {
    HidReport report = ChunkHeader(kCustomColourCommand, i < 7 ? 60 : 20, 60 * i);
    CopyChunk(buffer, static_cast<std::size_t>(60 * i), &report[5], 60);
    m_context.pacer.Pause(1);
    if (!m_context.transport.WriteReport(report)) return;
  }
  held = buffer;
}

void CommandProtocol::ResetDevice(const ProtocolInputs& inputs) {
  // The reset changes what the keyboard holds in ways this program does not
  // follow, so everything is written as on a new connection.
  m_context.state.held.Forget();
  WriteKeyAssignments(inputs);
  m_context.pacer.Pause(100);
  HidReport report{};
  report[1] = 0xFF;
  report[2] = 0xFE;
  report[3] = 0xAA;
  report[4] = 0xFF;
  m_context.transport.WriteReport(report);
  m_context.state.held.Forget();
}

void CommandProtocol::SelectColourScheme(const ProtocolInputs& inputs, int scheme) {
  if (!inputs.stored.light) return;
  const LightSetting& light = *inputs.stored.light;
  HidReport report{};
  report[0] = 0x07;
  report[1] = 0xFF;
  report[2] = 0xFF;
  report[3] = static_cast<std::uint8_t>((light.mode - 1) & 0xFF);
  report[4] = static_cast<std::uint8_t>(light.brightness & 0xFF);
  report[5] = static_cast<std::uint8_t>(light.speed & 0xFF);
  report[7] = (light.config_func & LightCapability::PerKeyColours) ? static_cast<std::uint8_t>(scheme & 0xFF) : 0;
  m_context.transport.SendFeature(report);
}

void CommandProtocol::StreamFrame(const ProtocolInputs& inputs, const std::vector<KeyColour>& colours) {
  // Host-driven colours need the cable: the wireless link is too slow.
  if (inputs.connectionMode != 0) return;
  // Sixty frames a second: everything a frame needs lives on the stack.
  ColourBuffer buffer;
  FillColourBuffer(colours, m_context.layout, 0x80, buffer);
  if (m_context.state.StreamStartPending) {
    m_context.state.StreamStartPending = false;
    HidReport start{};
    start[1] = 0xF0;
    start[2] = 0xF4;
    start[3] = 0x01;
    // The keyboard now shows the computer's colours, not its light mode.
    m_context.state.held.light.reset();
    m_context.state.held.keyLights.clear();
    m_context.transport.WriteReport(start);
  }
  // 450 bytes are declared.
  std::array<HidReport, 8> reports;
  for (int i = 0; i < 8; ++i) {
    reports[i] = ChunkHeader(kStreamChunkCommand, i < 7 ? 60 : 30, 60 * i);
    CopyChunk(buffer, static_cast<std::size_t>(60 * i), &reports[i][5], 60);
  }
  // The first chunk keeps a millisecond from whatever report came before
  // it (the start report, the last frame's last chunk, a report of the UI
  // thread); the worker's wait for its tick has usually covered that.  The
  // rest follow each other a millisecond apart.
  m_context.pacer.PauseAfter(m_context.lastTransfer.Get(), 1);
  m_context.transport.WriteStreamReports(reports, [this] { m_context.pacer.Pause(1); });
}
