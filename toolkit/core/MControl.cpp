#include "toolkit/core/MControl.h"

#include <algorithm>
#include <cwchar>

#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"

namespace {

bool Intersects(const CRect& a, const CRect& b) {
  CRect overlap;
  return overlap.IntersectRect(a, b);
}

}  // namespace

MControl::MControl(MObject* parent, unsigned id, CRect rect, int visible, int enabled, int responsive)
    : m_parent(parent),
      m_id(id),
      m_rect(rect),
      m_visible(visible),
      m_enabled(enabled),
      m_responsive(responsive),
      m_accessibleSerial(ControlAccessibility::NewSerial()) {}

MControl::~MControl() {
  // Normally the manager forgot the whole subtree before the delete; a
  // control deleted some other way is forgotten here, child by child.
  if (m_manager) m_manager->ForgetControl(this);
  m_activeChild = nullptr;
  m_areaChildren.DeleteAll();
  m_children.DeleteAll();
}

void MControl::InitControl(PaintManager* manager) { (void)manager; }

int MControl::PtInRect(CPoint point) { return m_visible && m_rect.PtInRect(point) ? 1 : 0; }

int MControl::DrawSubControls(Canvas& dc, CRect clip) {
  for (MControl* child : m_children.Walk()) {
    if (child->IsVisible()) child->Draw(dc, clip);
  }
  return 1;
}

int MControl::IsDraw(CPoint point) {
  (void)point;
  return 0;
}

void MControl::SetUpdate(int cacheValid, unsigned long colour) {
  m_cacheValid = cacheValid;
  for (MControl* child : m_children.Walk()) {
    if (Intersects(child->GetRect(), m_rect)) child->SetUpdate(cacheValid, colour);
  }
}

int MControl::SetControlFocus(int focus) {
  if (!focus) {
    for (MControl* child : m_children.Walk()) child->SetControlFocus(0);
  }
  return 0;
}

void MControl::InitUI(CRect rect) { (void)rect; }

int MControl::OnMousePointChange(CPoint& point) {
  (void)point;
  return 0;
}

int MControl::OnCheckMouseResponse(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  return 1;
}

long MControl::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  (void)msg;
  (void)wParam;
  (void)lParam;
  return 0;
}

long MControl::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)id;
  (void)code;
  (void)wParam;
  (void)lParam;
  return 0;
}

void MControl::SetControlRect(CRect rect) { m_rect = rect; }
void MControl::SetControlVisible(int visible) { m_visible = visible; }
void MControl::SetControlWndVisible(int visible) { (void)visible; }
void MControl::SetControlEnabled(int enabled) { m_enabled = enabled; }
int MControl::OnControlTimer() { return 0; }
const Canvas* MControl::GetControlDropBitmap() { return nullptr; }

int MControl::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  return 0;
}

int MControl::OnControlSetCursor(unsigned flags, CPoint point) {
  (void)flags;
  if (m_cursor.empty() || !m_rect.PtInRect(point) || !m_manager) return 0;
  m_manager->SetCursor(m_cursor);
  return 1;
}

int MControl::OnControlLButtonDown(unsigned, CPoint) { return 0; }
int MControl::OnControlLButtonUp(unsigned, CPoint) { return 0; }
int MControl::OnControlLButtonDblClk(unsigned, CPoint) { return 0; }
int MControl::OnControlScroll(int, unsigned, CPoint) { return 0; }
int MControl::OnControlRButtonDown(unsigned, CPoint) { return 0; }
int MControl::OnControlRButtonUp(unsigned, CPoint) { return 0; }
int MControl::OnControlRButtonDblClk(unsigned, CPoint) { return 0; }

int MControl::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  (void)repeat;
  return m_hotKey != 0 && vk == m_hotKey && modifiers == m_hotKeyModifiers ? 1 : 0;
}

int MControl::OnFocusKey(unsigned vk, unsigned modifiers) {
  (void)vk;
  (void)modifiers;
  return 0;
}

void MControl::OnPositionChange() {}

void MControl::InvalidateRect(const RECT* rect, int erase) {
  if (!m_manager) return;
  if (m_manager->IsLayered()) {
    m_manager->Invalidate();
    return;
  }
  m_manager->InvalidateRect(rect ? *rect : m_rect, erase);
}

CPoint MControl::PointForChild(const MControl* child, CPoint window, CPoint translated) {
  const unsigned id = child->GetControlID();
  return id == 1 || id == 2 ? window : translated;
}

int MControl::OnMouseMove(unsigned flags, CPoint point) {
  if (!m_visible || !m_responsive) return 0;
  CPoint translated = point;
  OnMousePointChange(translated);
  if (m_activeChild) {
    const CPoint p = PointForChild(m_activeChild, point, translated);
    if ((m_activeChild->PtInRect(p) && m_activeChild->OnCheckMouseResponse(flags, p)) || m_pressed) {
      return m_activeChild->OnMouseMove(flags, p) ? 1 : 0;
    }
  }
  MControl* previous = m_activeChild;
  m_activeChild = nullptr;
  if (!m_tooltip.empty() && PtInRect(translated) && OnCheckMouseResponse(flags, translated) && m_manager &&
      m_manager->GetTooltipCtrlID() != m_id) {
    m_manager->SetTooltip(m_tooltip.c_str(), m_rect);
    m_manager->SetTooltipCtrlID(m_id);
  }
  OnControlSetCursor(flags, translated);
  int result = OnControlMouseMove(flags, translated);
  if (m_pressed) return result;
  {
    for (MControl* child : m_children.Walk()) {
      const CPoint p = PointForChild(child, point, translated);
      if (child->OnMouseMove(flags, p)) {
        result = 1;
        // A child its own handler removed is not made active.
        if (m_children.Has(child) && child->PtInRect(p)) m_activeChild = child;
      }
    }
  }
  return previous || m_activeChild ? 1 : result;
}

namespace {

// The shared body of the left and right presses.
template <typename ChildPress, typename OwnPress>
int Press(MControl& self, MControl*& active, int& pressed, PaintManager* manager, CPoint point, CPoint translated,
          const ControlList& children, ChildPress childPress, OwnPress ownPress) {
  pressed = self.GetRect().PtInRect(translated) ? 1 : 0;
  active = nullptr;
  for (MControl* child : children.Walk()) {
    const unsigned id = child->GetControlID();
    const CPoint p = id == 1 || id == 2 ? point : translated;
    if (child->PtInRect(p) && child->IsVisible() && child->IsEnabled() && child->GetRresponse()) active = child;
  }
  if (active) {
    const unsigned id = active->GetControlID();
    return childPress(*active, id == 1 || id == 2 ? point : translated) ? 1 : 0;
  }
  if (manager) manager->SetFocusControl(&self);
  return ownPress(translated);
}

}  // namespace

int MControl::OnLButtonDown(unsigned flags, CPoint point) {
  if (!m_visible || !m_responsive) return 0;
  CPoint translated = point;
  OnMousePointChange(translated);
  return Press(
      *this, m_activeChild, m_pressed, m_manager, point, translated, m_children,
      [flags](MControl& child, CPoint p) { return child.OnLButtonDown(flags, p); },
      [this, flags](CPoint p) { return OnControlLButtonDown(flags, p); });
}

int MControl::OnRButtonDown(unsigned flags, CPoint point) {
  if (!m_visible || !m_responsive) return 0;
  CPoint translated = point;
  OnMousePointChange(translated);
  return Press(
      *this, m_activeChild, m_pressed, m_manager, point, translated, m_children,
      [flags](MControl& child, CPoint p) { return child.OnRButtonDown(flags, p); },
      [this, flags](CPoint p) { return OnControlRButtonDown(flags, p); });
}

int MControl::OnLButtonUp(unsigned flags, CPoint point) {
  if (!m_visible || !m_responsive) return 0;
  CPoint translated = point;
  OnMousePointChange(translated);
  m_pressed = 0;
  if (m_activeChild) return m_activeChild->OnLButtonUp(flags, PointForChild(m_activeChild, point, translated));
  return OnControlLButtonUp(flags, translated);
}

int MControl::OnRButtonUp(unsigned flags, CPoint point) {
  if (!m_visible || !m_responsive) return 0;
  CPoint translated = point;
  OnMousePointChange(translated);
  m_pressed = 0;
  if (m_activeChild) return m_activeChild->OnRButtonUp(flags, PointForChild(m_activeChild, point, translated));
  return OnControlRButtonUp(flags, translated);
}

int MControl::OnLButtonDblClk(unsigned flags, CPoint point) {
  if (!m_visible || !m_responsive) return 0;
  CPoint translated = point;
  OnMousePointChange(translated);
  m_pressed = 0;
  if (!m_activeChild) {
    return m_dblClk ? OnControlLButtonDblClk(flags, translated) : OnControlLButtonDown(flags, translated);
  }
  const CPoint p = PointForChild(m_activeChild, point, translated);
  int result = m_activeChild->OnLButtonDblClk(flags, p);
  if (!result && !m_activeChild->GetDblClk()) result = m_activeChild->OnLButtonDown(flags, p);
  return result;
}

int MControl::OnRButtonDblClk(unsigned flags, CPoint point) {
  if (!m_visible || !m_responsive) return 0;
  CPoint translated = point;
  OnMousePointChange(translated);
  m_pressed = 0;
  if (!m_activeChild) {
    return m_dblClk ? OnControlRButtonDblClk(flags, translated) : OnControlRButtonDown(flags, translated);
  }
  const CPoint p = PointForChild(m_activeChild, point, translated);
  int result = m_activeChild->OnRButtonDblClk(flags, p);
  if (!result && !m_activeChild->GetDblClk()) result = m_activeChild->OnRButtonDown(flags, p);
  return result;
}

int MControl::OnScroll(int kind, unsigned down, CPoint point) {
  if (!m_visible || !m_responsive || !m_enabled) return 0;
  if (m_activeChild && m_activeChild->PtInRect(point) && m_activeChild->OnCheckMouseResponse(0, point)) {
    return m_activeChild->OnScroll(kind, down, point);
  }
  if (!m_rect.PtInRect(point)) return 0;
  if (OnControlScroll(kind, down, point)) return 1;
  for (MControl* child : m_children.Walk()) {
    if (child->PtInRect(point) && child->OnScroll(kind, down, point)) return 1;
  }
  return 0;
}

int MControl::OnKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  MControl* target = this;
  // A chain of focused children is followed downwards.
  for (;;) {
    if (!target->m_visible || !target->m_responsive) return 0;
    MControl* focused = nullptr;
    {
      for (MControl* child : target->m_children.Walk()) {
        if (child->IsFocused()) {
          focused = child;
          break;
        }
      }
    }
    if (!focused) break;
    if (!focused->IsVisible()) return 0;
    target = focused;
  }
  if (target->m_activeChild && target->m_activeChild->OnKeyDown(vk, repeat, modifiers)) return 1;
  if (target->OnControlKeyDown(vk, repeat, modifiers)) return 1;
  for (MControl* child : target->m_children.Walk()) {
    if (child->OnKeyDown(vk, repeat, modifiers)) return 1;
  }
  return 0;
}

int MControl::OnKeyUp(unsigned vk, unsigned repeat, unsigned modifiers) {
  (void)vk;
  (void)repeat;
  (void)modifiers;
  return 0;
}

int MControl::OnTimer() {
  int result = OnControlTimer();
  bool any = false;
  for (MControl* child : m_children.Walk()) {
    if (child->IsRunTimer() && child->IsVisible() && child->OnTimer()) any = true;
  }
  return any ? 1 : result;
}

void MControl::Draw(Canvas& dc, CRect clip) {
  if (!m_visible || !Intersects(m_rect, clip)) return;
  {
    for (MControl* area : m_areaChildren.Walk()) {
      if (Intersects(area->GetRect(), m_rect)) area->Draw(dc, clip);
    }
  }
  DrawControl(dc, clip);
  DrawSubControls(dc, clip);
}

void MControl::SetRect(CRect rect) {
  CRect both;
  both.UnionRect(m_rect, rect);
  SetControlRect(rect);
  if (m_visible && m_parent) m_parent->OnControlUpdate(both, 1, this);
}

void MControl::SetRect(int x, int y, int cx, int cy) { SetRect(CRect(x, y, x + cx, y + cy)); }

void MControl::SetVisible(int visible) { SetVisible(visible, 1); }

void MControl::SetVisible(int visible, int redraw) {
  if ((visible != 0) == (m_visible != 0)) return;
  SetControlVisible(visible);
  ControlAccessibility::ChildrenChanged(this);
  if (redraw && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
}

void MControl::SetEnabled(int enabled) {
  if ((enabled != 0) == (m_enabled != 0)) return;
  SetControlEnabled(enabled);
  if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
}

bool MControl::IsParentVisible() const {
  bool visible = m_visible != 0;
  const MObject* parent = m_parent;
  while (parent && visible) {
    if (parent->IsClass(L"MDialog")) return visible;
    const MControl* control = dynamic_cast<const MControl*>(parent);
    if (!control) return visible;
    visible = control->IsVisible() != 0;
    parent = control->GetParantObject();
  }
  return visible;
}

void MControl::UpdateControl(int flag, int force) {
  if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(m_rect, flag, this);
}

void MControl::UpdateControl(CRect rect, int flag, int force) {
  if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(rect, flag, this);
}

void MControl::UpdateAControl(int a, int force) {
  if (!(m_visible || force)) return;
  m_animationPending = a ? 0 : 1;
  if (m_parent) m_parent->OnControlUpdate(m_rect, 0, this);
}

Canvas& MControl::UpdateMemDC(Canvas& dc, int cx, int cy) {
  m_cacheValid = 1;
  // The cache has the resolution of what it is drawn into, so copying it
  // there stays sharp.
  if (!m_cache || m_cache->Width() != cx || m_cache->Height() != cy || m_cache->Scale() != dc.Scale()) {
    m_cache = std::make_unique<Canvas>(cx, cy, dc.Scale());
  }
  return *m_cache;
}

void MControl::DrawCached(Canvas& dc, int states, int state, const CachedRender& render) {
  const int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0 || states <= 0) return;
  if (!m_cacheValid || !m_cache || m_cache->Width() != w * states || m_cache->Height() != h ||
      m_cache->Scale() != dc.Scale()) {
    Canvas& cache = UpdateMemDC(dc, w * states, h);
    for (int i = 0; i < states; ++i) {
      // Each column composes over whatever was drawn under the control.
      cache.CopyFrom(dc, i * w, 0, w, h, m_rect.left, m_rect.top);
      const CRect column(i * w, 0, (i + 1) * w, h);
      // One column is the whole image: no clip needed to keep it in.
      if (states > 1) cache.PushClip(column);
      render(cache, column, i);
      if (states > 1) cache.PopClip();
    }
  }
  if (state < 0 || state >= states) state = 0;
  dc.CopyFrom(*m_cache, m_rect.left, m_rect.top, w, h, state * w, 0);
}

void MControl::DrawCached(Canvas& dc, const std::function<void(Canvas& image)>& render) {
  DrawCached(dc, 1, 0, [&render](Canvas& image, const CRect&, int) { render(image); });
}

Canvas& MControl::UpdateAnimateDC(Canvas& dc, int cx, int cy) {
  m_animationPending = 1;
  m_animationCache = std::make_unique<Canvas>(cx, cy, dc.Scale());
  return *m_animationCache;
}

long MControl::SendMessageW(unsigned code, unsigned wParam, long lParam) {
  return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

MControl* MControl::GetControl(unsigned id) {
  if (MControl* found = m_children.Find(id)) return found;
  return m_areaChildren.Find(id);
}

bool MControl::Contains(const MControl* control) const {
  return control == this || m_children.Holds(control) || m_areaChildren.Holds(control);
}

std::unique_ptr<MControl> MControl::TakeChild(const MControl* control) {
  std::unique_ptr<MControl> taken = m_children.Take(control);
  if (!taken) taken = m_areaChildren.Take(control);
  if (taken && m_activeChild == taken.get()) m_activeChild = nullptr;
  return taken;
}

int MControl::RemoveControl(MControl* control) {
  if (!control || !(m_children.Has(control) || m_areaChildren.Has(control))) return 0;
  // The manager forgets the subtree while it is still whole.
  if (m_manager) m_manager->DetachSubtree(control);
  std::unique_ptr<MControl> taken = TakeChild(control);
  if (m_manager) {
    m_manager->Discard(std::move(taken));
  }
  ControlAccessibility::ChildrenChanged(this);
  return 1;
}

void MControl::RemoveAllControl() {
  m_activeChild = nullptr;
  for (ControlList* list : {&m_areaChildren, &m_children}) {
    for (MControl* child : *list) {
      if (m_manager) m_manager->DetachSubtree(child);
    }
    for (std::unique_ptr<MControl>& child : list->TakeAll()) {
      if (m_manager) m_manager->Discard(std::move(child));
    }
  }
  ControlAccessibility::ChildrenChanged(this);
}

MControl* MControl::AddChild(std::unique_ptr<MControl> control, int kind) {
  if (!control) return nullptr;
  ControlAccessibility::ChildrenChanged(this);
  return kind == 0 ? m_areaChildren.Add(std::move(control)) : m_children.Add(std::move(control));
}

MControl* MControl::Adopt(std::unique_ptr<MControl> control, int kind) {
  if (!control) return nullptr;
  control->SetParent(this);
  control->SetManager(m_manager);
  control->InitControl(m_manager);
  return AddChild(std::move(control), kind);
}

void MControl::SetTooltip(const wchar_t* text) { m_tooltip = text ? text : L""; }

void MControl::SetTooltip(const CString& text, CRect rect) {
  if (!m_manager) return;
  m_manager->SetTooltip(text.c_str(), rect);
  m_manager->SetTooltipCtrlID(m_id);
}

void MControl::ClearTooltip() {
  if (m_manager) m_manager->ClearTooltip();
}

int MControl::SetCursorEx(const wchar_t* name) {
  static const wchar_t* const kNames[] = {L"arrow", L"wait", L"cross", L"sizewe", L"sizens", L"hand", L"help"};
  if (!name) return 0;
  for (const wchar_t* known : kNames) {
    if (std::wcscmp(known, name) == 0) {
      m_cursor = name;
      break;
    }
  }
  return 0;
}

void MControl::AddMTimer() {
  if (m_manager) m_manager->AddMTimer(this);
}

void MControl::SetRunTimer(int on) {
  m_runTimer = on;
  if (on && m_manager) m_manager->WakeMTimer();
}

bool MControl::ChildrenWantTicks() const {
  for (const MControl* child : m_children) {
    if (child->IsRunTimer() && child->IsVisible() && child->WantsTicks()) return true;
  }
  return false;
}

bool MControl::IsFocusControl() const { return m_manager && m_manager->GetFocusControl() == this; }
