#pragma once
// The home page: whether a keyboard is connected (status text and the
// device indicator), what to do while none can be used (connect it, or give
// this user access to a present one), and the version and notice lines at
// the bottom.  Its controls lie on
// the window itself, under the pages.  UI thread.
#include <map>
#include <string>

#include "app/pages/Page.h"
#include "device/DeviceStatus.h"

class CDeviceCtrl;
class MDialog;

class HomePage final : public Page {
 public:
  HomePage(PageHost& owner, MDialog& window);

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  bool AcceptsCode(unsigned id, unsigned code) const override;
  void ApplyLanguage() override;

  // config.xml's version number and copyright line, shown in the words of
  // the language in force (FooterLines).
  void SetVersion(const std::wstring& version);
  void SetCopyright(const std::wstring& info);
  std::wstring VersionText() const;
  std::wstring CopyrightText() const;
  // The status after a detection: text 60 or 61, and what to do while no
  // keyboard can be used (the access problem with its fix while a keyboard
  // is present but not accessible).
  void ShowStatus(DeviceStatus status);
  // The advice as shown now; empty while none is shown.
  std::wstring AdviceText() const;
  // Whether something stored has not reached the keyboard yet; the line
  // that says so as shown now (empty while it is not shown).
  void ShowPending(bool pending);
  std::wstring PendingText() const;
  DeviceStatus GetStatus() const { return m_status; }
  int StatusTextId() const;

  MControl* DeviceIndicator() const { return m_indicator; }
  // The supported keyboards and their states (0 absent, 1 connected).
  void AddDevice(const std::wstring& name, int deviceType);
  void ResetDeviceStates();
  void SetDeviceState(int deviceType, int state);
  int GetDeviceState(int deviceType) const;
  // The name of the connected keyboard; empty when none is.
  std::wstring ConnectedName() const;
  // Whether the indicator's entry at `index` is a connected keyboard (an
  // absent one shows in grey and leads nowhere).
  bool IsEntryConnected(int index) const;
  // The status and the indicator give way to the other pages, which lie
  // over the same part of the window; version and notice stay.
  void Show(bool shown);

 private:
  CDeviceCtrl* Indicator() const;
  // Shows the problem line and the advice as the status and `shown` ask.
  void ShowAdvice(bool shown);
  int AdviceTextId() const;
  void ShowFooter();

  MDialog& m_window;
  DeviceStatus m_status = DeviceStatus::Present;
  MControl* m_statusText = nullptr;
  MControl* m_indicator = nullptr;
  MControl* m_version = nullptr;
  MControl* m_notice = nullptr;
  MControl* m_accessProblem = nullptr;
  MControl* m_advice = nullptr;
  MControl* m_pendingLine = nullptr;
  bool m_pending = false;
  std::wstring m_versionNumber;
  std::wstring m_copyrightInfo;
  std::map<int, int> m_deviceStates;
  std::map<int, std::wstring> m_deviceNames;
};
