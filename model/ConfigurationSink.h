#pragma once
// What the main controller does with the records of config.xml and of a
// device description.  The readers only produce records; the two Apply
// functions replay their effects on this interface in the order the
// controller must make them (device selector before the keyboard's HID
// registrations, the settings store before the pages, the keyboard pictures
// cleared before they are filled).  The controller implements it on the UI
// thread.
#include <string>

#include "model/KeyboardLayout.h"

class ConfigurationSink {
 public:
  virtual ~ConfigurationSink() = default;

  // config.xml
  virtual void AddDevice(const std::wstring& name, int deviceType) = 0;
  virtual void AddDeviceEntry(int vid, int pid, const std::wstring& productName, int deviceType, int mode,
                              const std::wstring& interfacePattern) = 0;
  // The program's version number and copyright line as config.xml gives
  // them; the window words them in the language in force.
  virtual void SetVersion(const std::wstring& version) = 0;
  virtual void SetCopyright(const std::wstring& info) = 0;
  virtual void DescribeDeviceType(int deviceType) = 0;
  virtual void RegisterDeviceNotifications() = 0;

  // Device description.  `views` are the page flags of the keyboard
  // pictures to touch (PageFlag::KeyboardViews bits of the page flags).
  virtual void OpenSettingsStore(const std::wstring& keyboardName) = 0;
  virtual void SetMacroSizeLimit(int limit) = 0;
  virtual void ShowPages(int pageFlags) = 0;
  virtual void ShowFirmwareButton(bool show) = 0;
  // The ranges and the keyboard pictures are for a controller that draws
  // its keyboards from these records; one that takes them from the layout
  // (KeyboardLayout) leaves them alone.
  virtual void SetLightRanges(int brightnessMax, int speedMax) {
    (void)brightnessMax;
    (void)speedMax;
  }
  virtual void ClearKeyboards(int views) { (void)views; }
  virtual void SetKeyboardPicture(int views, const KeyRect& area, const std::wstring& image, int width, int height) {
    (void)views;
    (void)area;
    (void)image;
    (void)width;
    (void)height;
  }
  virtual void AddKeyItem(int views, const KeyItem& key) {
    (void)views;
    (void)key;
  }
};
