#include "app/FaultHookTransport.h"

#include <cstdlib>
#include <cstring>

namespace {

// The command protocol's light-mode selection (report byte 1).
constexpr std::uint8_t kLightModeCommand = 0x88;
constexpr int kFaultExit = 86;

bool HookSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

FaultHookTransport::FaultHookTransport(ReportTransport& inner)
    : m_inner(inner), m_exitAfterLightMode(HookSet("KESTREL_FAULT_EXIT_AFTER_LIGHT_MODE")) {}

void FaultHookTransport::BeforeTransfer() {
  if (m_exitAfterLightMode && m_lightModeWentLast) std::_Exit(kFaultExit);
}

bool FaultHookTransport::WriteReport(const HidReport& report) {
  BeforeTransfer();
  const bool written = m_inner.WriteReport(report);
  m_lightModeWentLast = written && report[1] == kLightModeCommand;
  return written;
}

bool FaultHookTransport::WriteStreamReport(const HidReport& report) {
  BeforeTransfer();
  return m_inner.WriteStreamReport(report);
}

std::size_t FaultHookTransport::WriteStreamReports(std::span<const HidReport> reports,
                                                   const std::function<void()>& between) {
  BeforeTransfer();
  return m_inner.WriteStreamReports(reports, between);
}

bool FaultHookTransport::WritePayload(const HidPayload& payload, int retryDelayMs) {
  BeforeTransfer();
  return m_inner.WritePayload(payload, retryDelayMs);
}

bool FaultHookTransport::SendFeature(const HidReport& report) {
  BeforeTransfer();
  return m_inner.SendFeature(report);
}

bool FaultHookTransport::QueryFeature(std::uint8_t* buffer) {
  BeforeTransfer();
  return m_inner.QueryFeature(buffer);
}
