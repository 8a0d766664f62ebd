#include "device/ProtocolFamily.h"

#include <array>
#include <climits>

namespace {

// Grouped by hundreds, except that 200 still speaks the command protocol:
// the families are "up to 200", "201 to 299" and "300 to 399".  Device
// types below 101 do not occur in config.xml; they fall to the command
// family, as the oldest keyboards do.
constexpr std::array<FamilyTraits, 4> kFamilies{{
    {.family = ProtocolFamily::Command,
     .firstType = INT_MIN,
     .lastType = 200,
     .streamsLiveColours = true,
     .selectsColourScheme = true,
     .writesKeyLights = true,
     .hearsPresetNumber = false,
     .directionOffset = 0,
     .defaultDirection = 0,
     .ownsKeySlots = false,
     .detectedPageMask = 0,
     .ownMusicSettings = false,
     .opensCustomKeyPage = true,
     .wirelessOpensHome = false,
     .maxMacroEvents = kUsualMaxMacroEvents},
    {.family = ProtocolFamily::Feature,
     .firstType = 201,
     .lastType = 299,
     .streamsLiveColours = false,
     .selectsColourScheme = false,
     .writesKeyLights = false,
     .hearsPresetNumber = true,
     .directionOffset = 1,
     .defaultDirection = 2,
     .ownsKeySlots = true,
     .detectedPageMask = 0x47,
     .ownMusicSettings = true,
     .opensCustomKeyPage = true,
     .wirelessOpensHome = true,
     .maxMacroEvents = kUsualMaxMacroEvents},
    {.family = ProtocolFamily::Signature,
     .firstType = 300,
     .lastType = 399,
     .streamsLiveColours = false,
     .selectsColourScheme = false,
     .writesKeyLights = false,
     .hearsPresetNumber = true,
     .directionOffset = 0,
     .defaultDirection = 0,
     .ownsKeySlots = false,
     .detectedPageMask = 0,
     .ownMusicSettings = false,
     .opensCustomKeyPage = false,
     .wirelessOpensHome = false,
     .maxMacroEvents = 60},
    {.family = ProtocolFamily::None,
     .firstType = 400,
     .lastType = INT_MAX,
     .streamsLiveColours = false,
     .selectsColourScheme = false,
     .writesKeyLights = false,
     .hearsPresetNumber = true,
     .directionOffset = 0,
     .defaultDirection = 0,
     .ownsKeySlots = false,
     .detectedPageMask = 0,
     .ownMusicSettings = false,
     .opensCustomKeyPage = false,
     .wirelessOpensHome = false,
     .maxMacroEvents = kUsualMaxMacroEvents},
}};

}  // namespace

const FamilyTraits& TraitsOfDeviceType(int deviceType) {
  for (const FamilyTraits& traits : kFamilies) {
    if (deviceType >= traits.firstType && deviceType <= traits.lastType) return traits;
  }
  return kFamilies.back();
}
