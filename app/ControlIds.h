#pragma once
// Control ids of the main window's frame and home page, and the id range of
// each page: a notification's control id says which page handles it.

namespace FrameId {

constexpr unsigned Background = 30;
constexpr unsigned LineLeft = 31;
constexpr unsigned LineTop = 32;
constexpr unsigned LineRight = 33;
constexpr unsigned LineBottom = 34;
constexpr unsigned CaptionStrip = 35;
constexpr unsigned CaptionPicture = 36;
constexpr unsigned Logo = 37;
constexpr unsigned ProductCaption = 38;
constexpr unsigned PageTitle = 39;
constexpr unsigned PageIcon = 40;
constexpr unsigned Close = 41;
constexpr unsigned Minimise = 42;
constexpr unsigned Website = 44;
constexpr unsigned Battery = 46;
constexpr unsigned ModeIcon = 47;
constexpr unsigned TabStripBackground = 48;
constexpr unsigned TabStrip = 49;
constexpr unsigned HomeContainer = 50;
constexpr unsigned CustomKeyContainer = 51;
constexpr unsigned LightContainer = 52;
constexpr unsigned MacroContainer = 53;
constexpr unsigned SettingsContainer = 54;

}  // namespace FrameId

namespace HomeId {

constexpr unsigned Status = 55;
constexpr unsigned DeviceIndicator = 56;
constexpr unsigned Notice = 57;
constexpr unsigned Version = 58;
// Shown while no keyboard can be used: what is wrong (only while a keyboard
// is present but this user may not open it) and what to do about it.
constexpr unsigned AccessProblem = 43;
constexpr unsigned Advice = 45;
// Shown while something stored has not reached the keyboard yet.
constexpr unsigned Pending = 28;

}  // namespace HomeId

// Item ids of the tab strip; the tab index is the position in the strip.
namespace TabItem {

constexpr int Home = 0;
constexpr int CustomKey = 1;
constexpr int Macro = 2;
constexpr int Light = 3;
constexpr int Settings = 5;

}  // namespace TabItem

struct IdRange {
  unsigned first;
  unsigned last;
  bool Contains(unsigned id) const { return id >= first && id <= last; }
};

namespace PageRange {

constexpr IdRange CustomKey{59, 69};
constexpr IdRange Light{70, 138};
constexpr IdRange Macro{139, 177};
constexpr IdRange Settings{178, 189};
constexpr IdRange SdkSettings{190, 195};
constexpr IdRange SessionSettings{240, 249};
constexpr IdRange DesktopSettings{1820, 1839};

}  // namespace PageRange
