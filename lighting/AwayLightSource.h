#pragma once
// The stored settings as the worker's protocol reads them, with the light
// of an away session (lighting/SessionLight.h) laid over the stored light
// row.  The store is never written: the overlay lives here only, so a
// change the user stores while the session is away is what comes back, and
// a crash while away leaves the stored light as it was.
//
// Threads: Read on the worker (the protocol's thread); Show and Current
// from any thread.
#include <mutex>
#include <optional>
#include <vector>

#include "model/KeyColour.h"
#include "model/ProtocolSource.h"
#include "lighting/SessionLight.h"

class AwayLightSource final : public ProtocolSource {
 public:
  // Brightness of the dimmed light, and of none.
  static constexpr int kDimBrightness = 1;
  static constexpr int kOffBrightness = 0;

  explicit AwayLightSource(ProtocolSource& stored) : m_stored(stored) {}

  // The light to lay over the stored one from the next read on; none
  // shows the stored light again.  True when that changed anything.
  bool Show(const std::optional<AwayLight>& light);
  std::optional<AwayLight> Current() const;

  ProtocolSnapshot Read(const ProtocolInputs& inputs, int parts, int scheme) override;

  // The stored row `light` as the away light shows it (Dim and Off); the
  // light of another mode is read from the store instead.
  static LightSetting Apply(const AwayLight& away, const LightSetting& light);
  // A streamed frame (music, screen colours, a program's colours) as the
  // away light shows it: dark for Off, a quarter of each channel for Dim
  // (brightness 1 of the usual 4).  The keyboard keeps the last frame it
  // was sent whatever its brightness setting says, so a paused stream
  // needs this one frame to go dark.
  static void DarkenFrame(const AwayLight& away, std::vector<KeyColour>& frame);

 private:
  ProtocolSource& m_stored;
  mutable std::mutex m_lock;
  std::optional<AwayLight> m_away;
};
