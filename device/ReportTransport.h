#pragma once
// The transfers the report protocol is built from.  DeviceLink offers them
// for the real keyboard; tests substitute a recorder.  The protocol never
// looks at a result except to stop a chunk sequence early.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

using HidReport = std::array<std::uint8_t, 65>;   // byte 0 is the report id
using HidPayload = std::array<std::uint8_t, 64>;  // sent after report id 0

// The slot-table answer of the feature protocol is 28 bytes long.
constexpr int kFeatureQueryLength = 28;

class ReportTransport {
 public:
  virtual ~ReportTransport() = default;
  virtual bool WriteReport(const HidReport& report) = 0;
  virtual bool WriteStreamReport(const HidReport& report) = 0;
  // A live frame: `reports` on the stream interface in order, `between`
  // run before each one after the first (the protocol's pause), stopping
  // at the first that fails.  Returns how many went through, so a result
  // short of the count means the next one failed.  `between` must not
  // transfer anything itself.
  virtual std::size_t WriteStreamReports(std::span<const HidReport> reports, const std::function<void()>& between) {
    for (std::size_t i = 0; i < reports.size(); ++i) {
      if (i > 0 && between) between();
      if (!WriteStreamReport(reports[i])) return i;
    }
    return reports.size();
  }
  virtual bool WritePayload(const HidPayload& payload, int retryDelayMs) = 0;
  virtual bool SendFeature(const HidReport& report) = 0;
  // `buffer` holds kFeatureQueryLength bytes and starts with the request.
  virtual bool QueryFeature(std::uint8_t* buffer) = 0;
  // Changes whenever the keyboard's interfaces were closed or opened again,
  // so that what was learnt about the keyboard on an earlier opening is not
  // trusted.  A transport that cannot tell keeps one value.
  virtual std::uint64_t Connection() const { return 0; }
};
