#include "lighting/AwayLightSource.h"

#include <algorithm>

bool AwayLightSource::Show(const std::optional<AwayLight>& light) {
  std::scoped_lock lock(m_lock);
  if (m_away == light) return false;
  m_away = light;
  return true;
}

std::optional<AwayLight> AwayLightSource::Current() const {
  std::scoped_lock lock(m_lock);
  return m_away;
}

LightSetting AwayLightSource::Apply(const AwayLight& away, const LightSetting& light) {
  LightSetting shown = light;
  if (away.choice == SessionLightChoice::Dim) shown.brightness = std::min(light.brightness, kDimBrightness);
  if (away.choice == SessionLightChoice::Off) shown.brightness = kOffBrightness;
  return shown;
}

void AwayLightSource::DarkenFrame(const AwayLight& away, std::vector<KeyColour>& frame) {
  for (KeyColour& key : frame) {
    if (away.choice == SessionLightChoice::Off) {
      key.rgb = 0;
    } else if (away.choice == SessionLightChoice::Dim) {
      // Each 8-bit channel a quarter: shifting the whole word right by two
      // and masking off what slid in from the next channel up.
      key.rgb = (key.rgb >> 2) & 0x3F3F3Fu;
    }
  }
}

ProtocolSnapshot AwayLightSource::Read(const ProtocolInputs& inputs, int parts, int scheme) {
  const std::optional<AwayLight> away = Current();
  ProtocolSnapshot snapshot = m_stored.Read(inputs, parts, scheme);
  if (!away || !(parts & StoredPart::Light)) return snapshot;
  if (away->choice == SessionLightChoice::Mode) {
    // Another mode's stored row; a mode without one leaves the light dark
    // rather than showing the light the user wanted gone.
    ProtocolInputs other = inputs;
    other.lightMode = away->mode;
    const ProtocolSnapshot otherLight = m_stored.Read(other, StoredPart::Light, scheme);
    if (otherLight.light) {
      snapshot.light = otherLight.light;
    } else if (snapshot.light) {
      snapshot.light = Apply(AwayLight{SessionLightChoice::Off, 0}, *snapshot.light);
    }
    return snapshot;
  }
  if (snapshot.light) snapshot.light = Apply(*away, *snapshot.light);
  return snapshot;
}
