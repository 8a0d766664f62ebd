#pragma once
// The main window's frame: background, border lines, caption strip with the
// system buttons, page title and icon, battery and connection-mode icons,
// the vertical tab strip and the five page containers.  It builds them in
// their fixed order, lays them out and switches pages.  UI thread.
#include <array>
#include <string>

#include "toolkit/core/Types.h"

class MControl;
class MDialog;
class MTabCtrl;

class MainFrame {
 public:
  struct Tab {
    int itemId;
    int textId;
    const wchar_t* image;
    unsigned container;
  };
  static constexpr int kTabCount = 5;
  static const std::array<Tab, kTabCount>& Tabs();

  explicit MainFrame(MDialog& window) : m_window(window) {}

  // The frame controls up to the tab strip, in creation order.
  void Build(int exitMode);
  void Layout(CRect client);
  void ApplyLanguage(int exitMode);
  // The close button's tip says what it does with this "exit_mode".
  void ShowExitMode(int exitMode);

  MControl* Container(unsigned id) const;
  // Layout waits until the frame's controls exist.
  bool IsBuilt() const { return m_built; }

  // Tab strip.  The index is the position in the strip, the item id says
  // which page it is.
  void SelectTab(int index);
  int GetSelectedTab() const { return m_selected; }
  int GetSelectedItemId() const;
  void SetTabVisible(int index, bool visible);
  bool IsTabVisible(int index) const;
  // The strip and its background.
  void ShowTabStrip(bool show);
  bool IsTabStripShown() const { return m_tabStripShown; }
  // While a macro is recorded the strip takes no clicks.
  void EnableTabStrip(bool enable);
  void ShowDeviceIcons(bool show);
  // The connection-mode icon shows how the keyboard is connected: 0 the
  // cable, 1 and 2 the two wireless modes; its tip says it in words.
  void ShowConnectionMode(int mode);
  int ConnectionModeShown() const { return m_connectionMode; }
  // The website button only where config.xml names an address that leads
  // somewhere.
  void ShowWebsiteButton(bool show);
  void ShowCaptionStrip(bool show);
  // Page title and icon for a tab item id (item 0 clears the title).
  void ShowPageHeading(int itemId);
  int PageTitleTextId() const { return m_titleTextId; }
  void ClearPageHeading();

 private:
  MTabCtrl* Strip() const;
  void PlaceModeIcon();
  MControl* Make(const wchar_t* className, unsigned id, const wchar_t* title = nullptr, int visible = 1,
                 int enabled = 1);

  MDialog& m_window;
  MControl* m_background = nullptr;
  MControl* m_lineLeft = nullptr;
  MControl* m_lineRight = nullptr;
  MControl* m_lineTop = nullptr;
  MControl* m_lineBottom = nullptr;
  MControl* m_caption = nullptr;
  MControl* m_captionPicture = nullptr;
  MControl* m_pageTitle = nullptr;
  MControl* m_pageIcon = nullptr;
  MControl* m_battery = nullptr;
  MControl* m_modeIcon = nullptr;
  MControl* m_close = nullptr;
  MControl* m_minimise = nullptr;
  MControl* m_website = nullptr;
  std::array<MControl*, kTabCount> m_containers{};
  MControl* m_tabBackground = nullptr;
  MControl* m_tabStrip = nullptr;

  bool m_built = false;
  int m_selected = 0;
  std::array<bool, kTabCount> m_tabVisible{true, true, true, true, true};
  bool m_tabStripShown = false;
  int m_titleTextId = 0;
  int m_connectionMode = 0;
  bool m_websiteShown = true;
};
