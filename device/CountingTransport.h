#pragma once
// A transport that forwards every transfer and counts how many were made
// and how many failed.  The report protocol puts one around each operation,
// so the families need not carry results through every helper.  One object
// per operation; not shared between threads.
#include "device/ProtocolPacer.h"
#include "device/ReportTransport.h"
#include "device/WriteResult.h"

class CountingTransport final : public ReportTransport {
 public:
  // `lastTransfer` is marked after every transfer.
  CountingTransport(ReportTransport& inner, LastTransferTime& lastTransfer)
      : m_inner(inner), m_lastTransfer(lastTransfer) {}

  bool WriteReport(const HidReport& report) override { return Count(m_inner.WriteReport(report)); }
  bool WriteStreamReport(const HidReport& report) override { return Count(m_inner.WriteStreamReport(report)); }
  std::size_t WriteStreamReports(std::span<const HidReport> reports, const std::function<void()>& between) override {
    if (reports.empty()) return 0;
    const std::size_t written = m_inner.WriteStreamReports(reports, between);
    // The frame's reports are paced among themselves; what follows them
    // keeps its distance from the last, so one mark a frame is enough.
    m_lastTransfer.Mark();
    const bool failed = written < reports.size();
    m_result.transfers += static_cast<int>(written + (failed ? 1 : 0));
    if (failed) ++m_result.failed;
    return written;
  }
  bool WritePayload(const HidPayload& payload, int retryDelayMs) override {
    return Count(m_inner.WritePayload(payload, retryDelayMs));
  }
  bool SendFeature(const HidReport& report) override { return Count(m_inner.SendFeature(report)); }
  bool QueryFeature(std::uint8_t* buffer) override { return Count(m_inner.QueryFeature(buffer)); }

  const WriteResult& Result() const { return m_result; }

 private:
  bool Count(bool ok) {
    m_lastTransfer.Mark();
    ++m_result.transfers;
    if (!ok) ++m_result.failed;
    return ok;
  }

  ReportTransport& m_inner;
  LastTransferTime& m_lastTransfer;
  WriteResult m_result;
};
