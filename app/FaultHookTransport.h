#pragma once
// The worker's transfers with a fault hook for tests of what a crash leaves
// behind.  With KESTREL_FAULT_EXIT_AFTER_LIGHT_MODE=1 the process ends (exit
// code 86) just before the report that follows a light-mode selection, as a
// crash between a mode and its parameters would end it.  Without it every
// transfer goes through unchanged.  Worker thread, like the transport it
// wraps.
#include "device/ReportTransport.h"

class FaultHookTransport final : public ReportTransport {
 public:
  explicit FaultHookTransport(ReportTransport& inner);

  bool WriteReport(const HidReport& report) override;
  bool WriteStreamReport(const HidReport& report) override;
  std::size_t WriteStreamReports(std::span<const HidReport> reports, const std::function<void()>& between) override;
  bool WritePayload(const HidPayload& payload, int retryDelayMs) override;
  bool SendFeature(const HidReport& report) override;
  bool QueryFeature(std::uint8_t* buffer) override;
  std::uint64_t Connection() const override { return m_inner.Connection(); }

 private:
  // Ends the process here when the hook is set and a light mode went last.
  void BeforeTransfer();

  ReportTransport& m_inner;
  const bool m_exitAfterLightMode;
  bool m_lightModeWentLast = false;
};
