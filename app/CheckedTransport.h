#pragma once
// The report protocol's transfers with a count of the ones the keyboard did
// not take, so the worker can tell a write that reached the keyboard from
// one that must be sent again once the keyboard is back.
// Worker thread (the protocol's thread).
#include <atomic>

#include "device/ReportTransport.h"

class CheckedTransport final : public ReportTransport {
 public:
  explicit CheckedTransport(ReportTransport& inner) : m_inner(inner) {}

  bool WriteReport(const HidReport& report) override { return Count(m_inner.WriteReport(report)); }
  bool WriteStreamReport(const HidReport& report) override { return Count(m_inner.WriteStreamReport(report)); }
  bool WritePayload(const HidPayload& payload, int retryDelayMs) override {
    return Count(m_inner.WritePayload(payload, retryDelayMs));
  }
  bool SendFeature(const HidReport& report) override { return Count(m_inner.SendFeature(report)); }
  bool QueryFeature(std::uint8_t* buffer) override { return Count(m_inner.QueryFeature(buffer)); }

  // Failed transfers since the last call; the count starts again at 0.
  int TakeFailures() { return m_failures.exchange(0); }

 private:
  bool Count(bool ok) {
    if (!ok) ++m_failures;
    return ok;
  }

  ReportTransport& m_inner;
  std::atomic<int> m_failures{0};
};
