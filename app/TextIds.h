#pragma once
// Numbers of the language texts the main window and its home page use.
namespace TextId {

constexpr int TipMinimise = 2;
constexpr int TipWebsite = 5;
constexpr int ButtonOk = 20;
constexpr int ButtonStore = 22;
constexpr int ButtonYes = 23;
constexpr int ButtonNo = 25;
constexpr int RenameTitle = 33;
constexpr int TabHome = 50;
constexpr int TabCustomKey = 51;
constexpr int TabMacro = 52;
constexpr int TabLight = 53;
constexpr int TabSettings = 56;
constexpr int StatusConnected = 60;
constexpr int StatusNotConnected = 61;
constexpr int StatusNotAccessible = 62;
constexpr int AccessFix = 63;
constexpr int ConnectAdvice = 64;
constexpr int ModeCable = 66;
constexpr int ModeWireless = 67;
constexpr int ModeWirelessSecond = 68;
// Something stored has not reached the keyboard yet; the first refusal's
// message and its title.
constexpr int ChangesPending = 69;
constexpr int WritesRefused = 70;
constexpr int WritesRefusedTitle = 71;
constexpr int ProfileWord = 65;
constexpr int TipCloseToTray = 171;
constexpr int TipCloseExit = 172;
constexpr int TrayTipConnected = 179;
constexpr int KeyDisabledTitle = 202;
constexpr int BlockedName = 330;
constexpr int MacroWord = 331;

}  // namespace TextId
