#pragma once
// The three generations of keyboards this program serves, and everything
// that differs between them, decided in one table keyed by the device type
// (config.xml's device_type).  Every question that depends on the
// generation (which protocol writes the keyboard, whether colours can be
// streamed, which numbers the light directions are stored as, which limits
// the macros have) asks this table instead of comparing device types.
// Any thread: the table is constant.
enum class ProtocolFamily { Command, Feature, Signature, None };

// The macro limit of every family but the one that keeps fewer events.
constexpr int kUsualMaxMacroEvents = 80;

struct FamilyTraits {
  ProtocolFamily family = ProtocolFamily::None;
  // The device types of the family, both ends included.
  int firstType = 0;
  int lastType = 0;
  // Music and screen light: the host streams colour frames over the cable.
  bool streamsLiveColours = false;
  // The colour scheme (0-2) is selected with its own report; elsewhere only
  // the light command carries it.
  bool selectsColourScheme = false;
  // Per-key colours are written as one colour buffer.
  bool writesKeyLights = false;
  // The light command carries a preset colour number; without it a preset
  // is sent as the mode's colour.
  bool hearsPresetNumber = true;
  // A light direction is stored (and sent) as its place (left 0, right 1,
  // up 2, down 3) plus this.
  int directionOffset = 0;
  // The direction a new light row starts with.
  int defaultDirection = 0;
  // The keyboard tells which key owns each of its slots, and the stored
  // assignments are reconciled with it after each detection.
  bool ownsKeySlots = false;
  // The pages a detection offers, replacing the device description's mask
  // (0: the description's mask stays).
  int detectedPageMask = 0;
  // The light page shows the family's own music settings group.
  bool ownMusicSettings = false;
  // A detection shows the four tabs and opens the custom key page.
  bool opensCustomKeyPage = false;
  // Over a wireless link the detection opens the home page first.
  bool wirelessOpensHome = false;
  // Recorded events a macro may hold; also the macro size limit.
  int maxMacroEvents = kUsualMaxMacroEvents;
};

// The traits of the family that serves `deviceType`; types beyond the last
// family get the traits of ProtocolFamily::None, which sends nothing.
const FamilyTraits& TraitsOfDeviceType(int deviceType);

inline ProtocolFamily FamilyOfDeviceType(int deviceType) { return TraitsOfDeviceType(deviceType).family; }

// The macro limit of `deviceType`'s family where it keeps fewer events than
// the usual limit, else 0 (nothing of its own to apply).
inline int OwnMacroSizeLimit(int deviceType) {
  const int limit = TraitsOfDeviceType(deviceType).maxMacroEvents;
  return limit != kUsualMaxMacroEvents ? limit : 0;
}
