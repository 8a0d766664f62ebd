#pragma once
// The context menu: a pop-up window of MenuItem rows opened at a point
// (normally the pointer), run modally, that tells its owner window which
// item was chosen by posting the command message given to Create, with
// wParam 0 and lParam = the item's id.  Escape, a press outside the menu
// or losing activation close it without a message.  Up and Down move a
// highlight over the enabled items and Enter chooses the highlighted one.
//
// Use:
//   const platform::Point at = platform::GetCursorPos();
//   MenuWnd* menu = MenuWnd::New(dialog);
//   menu->Create(dialog->GetSafeHwnd(), CPoint(at.x, at.y), kMyCommand);
//   menu->AddMenu(L"Rename", 1);
//   menu->AddMenu(L"Delete", 2);
//   menu->ShowModal(1);   // returns once the menu has closed
//
// Ownership: the menu deletes itself when its ShowModal returns (its
// window is gone by then, and with it every handler that could still touch
// the object); the creator never deletes it, must not touch it afterwards,
// and runs every menu it creates.
// Thread-safety: UI thread only.
#include <memory>

#include "platform/Window.h"
#include "toolkit/controls/MPopupWnd.h"

class Image;
class MenuItem;

class MenuWnd : public MPopupWnd {
 public:
  // A menu on the heap; it deletes itself when its window goes.
  static MenuWnd* New(MObject* parent) { return new MenuWnd(parent); }

  const wchar_t* GetClassNameW() const override { return L"MenuWnd"; }

  // Opens the window at pt (screen), menu width `width`, backImage from the
  // skin folder as its background (empty: the back colours); 1 on success.
  int Create(platform::WindowHandle owner, CPoint pt, unsigned message, const CString& backImage, int margin,
             int width, enumBackMode mode);
  int Create(platform::WindowHandle owner, CPoint pt, unsigned message, unsigned resId, int margin, int width,
             enumBackMode mode);
  int Create(platform::WindowHandle owner, CPoint pt, unsigned message);

  // Appends an item (image: a skin file of 4 state slices, may be empty);
  // the menu widens to fit the text.  Returns -1.
  int AddMenu(const CString& text, unsigned id, const CString& image = L"", int = 0, int = 0);
  int AddMenu(const CString& text, unsigned id, int imageResource, int, int);
  void AddSeparator(unsigned id, const CString& image = L"");
  // Enables or disables the item with this id (a disabled item shows grey
  // and cannot be chosen).
  void EnableItem(unsigned id, int enabled);
  // The band behind a hovered item: a skin picture stretched over it.
  int SetHoverImage(const CString& file);
  void SetSelectColor(ARGB colour) { m_selectColour = colour; }
  void SetFont(const CString& name, int size, int style);
  void SetTextLeft(int left) { m_textLeft = left; }
  void SetItemHeight(int height) { m_itemHeight = height; }
  void SetPadding(int top, int bottom) {
    m_topPadding = top;
    m_bottomPadding = bottom;
  }
  int GetMenuWidth() const { return m_menuWidth; }

  // Runs the menu until it closes, then deletes it; returns the close
  // message's wParam.
  int ShowModal(int showCommand = platform::SW_SHOW);
  void CloseWindow() override;
  // Posts (command message, wParam, lParam) to the owner; code CN_CLICK
  // also closes the menu.  Returns 1.
  long SendMessageToParent(unsigned id, unsigned code, unsigned wParam, long lParam);
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  void InitUI(CRect client) override;

 protected:
  explicit MenuWnd(MObject* parent);
  int OnPopupKey(unsigned vk) override;

 private:
  int CreateWindowAt(platform::WindowHandle owner, CPoint pt, unsigned message, int width);
  void SetMenuPoint();
  std::vector<MenuItem*> Items();

  unsigned m_message = 0;
  platform::WindowHandle m_owner = 0;
  CPoint m_point;
  CString m_fontName;
  int m_fontSize;
  int m_fontStyle = 0;
  int m_textLeft = 5;
  int m_itemHeight = 35;
  int m_menuWidth = 300;
  int m_frameWidth = 0;
  int m_topPadding = 6;
  int m_bottomPadding = 6;
  ARGB m_selectColour = 0xFF10A8FD;
  std::unique_ptr<Image> m_hoverImage;
  std::unique_ptr<Image> m_arrowImage;
  CString m_backImage;
  unsigned m_backResource = 0;
  int m_backMargin = 0;
  enumBackMode m_backMode = BACK_MODE_IMAGE;
  int m_keyItem = -1;
  bool m_chosen = false;
};
