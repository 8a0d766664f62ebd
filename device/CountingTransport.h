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
