#pragma once
// A light change as every door hands it to the keyboard core: the mode by
// any of its names, and the settings given, as plain values the door
// decoded from its own input (a bus dictionary, a command line, an
// OpenRGB packet, a click).  Nothing in it is checked yet: the core checks
// it once, against the keyboard's description and its family.  Any thread.
#include <optional>
#include <string>

struct LightRequest {
  // The mode's number, its English name or its name in the language in
  // force, in any case.
  std::string mode;
  std::optional<int> brightness;
  std::optional<int> speed;
  // 0 multicolour, 1-7 the preset colours.
  std::optional<int> preset;
  std::optional<bool> colourful;
  // "RRGGBB".
  std::optional<std::string> colour;
  // "left", "right", "up" or "down".
  std::optional<std::string> direction;
};

// Which door a change came through: the window shows what the others did.
enum class Door { Window, Bus, Sdk, CommandLine };
