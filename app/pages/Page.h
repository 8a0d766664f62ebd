#pragma once
// One page of the main window.  A page builds its controls into its
// container, lays them out on every size change, handles the notifications
// of its own id range (the controller routes them here, filtered by the
// page's AcceptsCode) and re-texts itself
// when the language changes.  UI thread.
#include <string>

#include "app/ControlIds.h"
#include "toolkit/core/Types.h"

class PageHost;
class MControl;

class Page {
 public:
  Page(PageHost& owner, IdRange ids) : m_owner(owner), m_ids(ids) {}
  virtual ~Page() = default;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  IdRange Ids() const { return m_ids; }
  bool Owns(unsigned id) const { return m_ids.Contains(id); }
  // Whether the page handles notification `code` of its control `id`:
  // clicks by default; a page lists its controls that need more.
  virtual bool AcceptsCode(unsigned id, unsigned code) const;

  // `container` is the page's MTabLayout (null while the library has none).
  virtual void Build(MControl* container) = 0;
  // `client` is the main window's client rectangle.
  virtual void Layout(CRect client) = 0;
  virtual long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    (void)id;
    (void)code;
    (void)wParam;
    (void)lParam;
    return 0;
  }
  virtual void ApplyLanguage() {}
  // Shows what the store holds now (after detection and after the store was
  // changed from outside).
  virtual void LoadFromStore() {}

 protected:
  std::wstring Text(int id) const;

  PageHost& m_owner;
  MControl* m_container = nullptr;

 private:
  IdRange m_ids;
};
