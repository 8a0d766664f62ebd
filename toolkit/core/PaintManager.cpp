#include "toolkit/core/PaintManager.h"

#include <algorithm>

#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/FontRegistry.h"
#include "toolkit/core/MAirBladder.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MShadow.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/MWindow.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/SkinFolder.h"
#include "toolkit/core/ToolTipWindow.h"

namespace {

constexpr const wchar_t* kSourceHanFamily = L"SourceHanSansCN-Regular";
constexpr const wchar_t* kSourceHanFile = L"SourceHanSansCN-Regular.otf";
// The same design as the font package installs it (fonts-noto-cjk), taken
// through fontconfig when no file lies in the font folder (the installed
// program ships none).
constexpr const wchar_t* kSourceHanInstalledFamily = L"Noto Sans CJK SC";
constexpr unsigned kTimerNumbers = 240;

// The control and everything below it, parents before their children.
void CollectSubtree(MControl* control, std::vector<MControl*>& out) {
  out.push_back(control);
  for (MControl* area : control->GetAreaControls()) CollectSubtree(area, out);
  for (MControl* child : control->GetControls()) CollectSubtree(child, out);
}

}  // namespace

PaintManager::PaintManager() : m_accessibleSerial(ControlAccessibility::NewSerial()) {}

PaintManager::~PaintManager() {
  // No tick may reach a half-destroyed manager.
  PlumeTimer::KillTimer();
  m_dispatchDepth = 0;
  ControlAccessibility::Instance().RemoveWindow(this);
  DestroyData();
}

void PaintManager::Init(platform::Window* window, MWindow* dialog) {
  if (!window || !window->Exists()) return;
  m_window = window;
  m_dialog = dialog;
  m_uiThread = std::this_thread::get_id();
  SetTickTarget(window);
  const std::wstring fontFile = SkinFolder::FontDirectory() + kSourceHanFile;
  if (!AddTempFont(kSourceHanFamily, fontFile.c_str()) &&
      FontRegistry::AddInstalledFamily(kSourceHanFamily, kSourceHanInstalledFamily)) {
    m_fonts.emplace(kSourceHanFamily, FontRegistry::Resolve(kSourceHanFamily));
  }
  m_initialised = true;
  ControlAccessibility::Instance().AddWindow(this);
  m_scrollVId = 102;
  m_scrollHId = 101;
  AddGDITempFont(FontRegistry::kEmbeddedFontResource);
}

void PaintManager::DestroyData() {
  KillMTimer();
  ClearTimers();
  m_tooltip.reset();
  m_airBladder.reset();
  m_shadow.reset();
  ClearAllControls();
  m_hover = nullptr;
  m_focus = nullptr;
  m_periodic.clear();
  if (m_dispatchDepth == 0) m_removed.clear();
  m_backImage.reset();
  ClearImgResInfo();
  ClearTempFont();
  m_initialised = false;
}

bool PaintManager::OnUiThread() const {
  return m_uiThread == std::thread::id() || m_uiThread == std::this_thread::get_id();
}

// ---- background ----

void PaintManager::SetBackColor(DWORD back, DWORD border) {
  m_backColour = back;
  m_borderColour = border;
  Invalidate();
}

void PaintManager::SetBackMode(enumBackMode mode, int margin) {
  m_backMode = mode;
  m_frameMargin = margin;
  Invalidate();
}

int PaintManager::LoadBKImage(const CString& file) {
  std::unique_ptr<Image> image = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  if (!image) return 0;
  m_backImage = std::move(image);
  Invalidate();
  return 1;
}

int PaintManager::LoadBKImage(unsigned resId, const CString& type) {
  std::unique_ptr<Image> image = MRender::LoadImageFromIDResource(resId, type, m_appModule);
  if (!image) return 0;
  m_backImage = std::move(image);
  Invalidate();
  return 1;
}

void PaintManager::SetLayeredWindow(int layered) {
  m_layered = layered;
  if (m_window && m_window->Exists()) {
    if (layered) m_window->ModifyExStyle(0, platform::WS_EX_LAYERED);
    Invalidate();
  }
}

int PaintManager::IsLayered() const { return m_layered; }

// ---- controls ----

MControl* PaintManager::CreateControl(unsigned kind, MObject* parent, const wchar_t* className, unsigned id,
                                      CRect rect, const wchar_t* title, int visible, int enabled) {
  MControl* control = ControlFactory::Create(ControlFactory::Host::PaintManager, parent, className, id, rect, title,
                                             visible, enabled);
  if (!control) return nullptr;
  control->SetManager(this);
  control->InitControl(this);
  if (kind == 0 || kind == 1) AddControl(control, static_cast<int>(kind));
  return control;
}

MControl* PaintManager::CreateArea(MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                                   const wchar_t* title, int visible, int enabled) {
  return CreateControl(0, parent, className, id, rect, title, visible, enabled);
}

MControl* PaintManager::CreateControl(MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                                      const wchar_t* title, int visible, int enabled) {
  return CreateControl(1, parent, className, id, rect, title, visible, enabled);
}

MControl* PaintManager::AddControl(std::unique_ptr<MControl> control, int kind) {
  if (!control) return nullptr;
  ControlAccessibility::WindowChildrenChanged(this);
  return kind == 0 ? m_areas.Add(std::move(control)) : m_controls.Add(std::move(control));
}

void PaintManager::AddControl(MControl* control, int kind) { AddControl(std::unique_ptr<MControl>(control), kind); }

MControl* PaintManager::Adopt(std::unique_ptr<MControl> control, int kind) {
  if (!control) return nullptr;
  control->SetManager(this);
  control->InitControl(this);
  return AddControl(std::move(control), kind);
}

MControl* PaintManager::GetControl(unsigned id) {
  if (MControl* found = m_controls.Find(id)) return found;
  return m_areas.Find(id);
}

bool PaintManager::HasControl(const MControl* control) const {
  return m_controls.Holds(control) || m_areas.Holds(control);
}

int PaintManager::RemoveControl(MControl* control) {
  if (!control || !(m_controls.Has(control) || m_areas.Has(control))) return 0;
  DetachSubtree(control);
  std::unique_ptr<MControl> taken = m_controls.Take(control);
  if (!taken) taken = m_areas.Take(control);
  Discard(std::move(taken));
  ControlAccessibility::WindowChildrenChanged(this);
  return 1;
}

void PaintManager::ClearAllControls() {
  ClearAreaControls();
  ClearControls();
}

namespace {

void ClearList(PaintManager& manager, ControlList& list) {
  for (MControl* control : list) manager.DetachSubtree(control);
  for (std::unique_ptr<MControl>& control : list.TakeAll()) manager.Discard(std::move(control));
}

}  // namespace

void PaintManager::ClearAreaControls() { ClearList(*this, m_areas); }
void PaintManager::ClearControls() { ClearList(*this, m_controls); }

void PaintManager::ForgetControl(const MControl* control) {
  if (!control) return;
  if (m_hover == control) {
    m_hover = nullptr;
    m_leftPressed = 0;
    m_rightPressed = 0;
    if (m_captured) ReleaseCapture();
  }
  if (m_focus == control) {
    m_focus = nullptr;
    InvalidateFocusMark(m_markRect);
    m_markRect = {};
  }
  if (m_tooltipOwner != 0 && m_tooltipOwner == control->GetControlID()) ClearTooltip();
  DeleteMiraTimer(const_cast<MControl*>(control));
  KillTimer(const_cast<MControl*>(control));
}

void PaintManager::DetachSubtree(MControl* control) {
  if (!control) return;
  std::vector<MControl*> subtree;
  CollectSubtree(control, subtree);
  for (MControl* c : subtree) {
    // The focused control hears that it lost the focus while it is whole.
    if (c == m_focus) {
      m_focus = nullptr;
      c->SetControlFocus(0);
    }
    ForgetControl(c);
  }
}

void PaintManager::Discard(std::unique_ptr<MControl> control) {
  if (!control) return;
  if (m_dispatchDepth > 0) {
    m_removed.push_back(std::move(control));
    return;
  }
  control.reset();
}

PaintManager::DispatchScope::DispatchScope(PaintManager& manager) : m_manager(manager) {
  ++m_manager.m_dispatchDepth;
}

PaintManager::DispatchScope::~DispatchScope() { m_manager.EndDispatch(); }

void PaintManager::EndDispatch() {
  if (--m_dispatchDepth > 0) return;
  // Deleting may remove more (a destructor that drops a sibling): those go
  // at once, since no dispatch runs now.
  std::vector<std::unique_ptr<MControl>> removed = std::move(m_removed);
  m_removed.clear();
  removed.clear();
}

void PaintManager::SetFocusControl(MControl* control) {
  if (control == m_focus) return;
  if (m_focus) {
    m_focus->SetControlFocus(0);
    ControlAccessibility::FocusLeft(m_focus);
  }
  if (control) control->SetControlFocus(1);
  m_focus = control;
  RefreshFocusMark();
  ControlAccessibility::FocusChanged(control);
}

void PaintManager::SetFocusVisible(bool visible) {
  m_focusVisible = visible;
  RefreshFocusMark();
}

void PaintManager::SetFocusStop(MControl* control, int stop) {
  m_focusVisible = true;
  if (control && control == m_focus) {
    control->SetFocusStop(stop);
    // A part of the control (a key of the picture) took the focus.
    ControlAccessibility::FocusChanged(control);
  } else {
    if (control) control->SetFocusStop(stop);
    SetFocusControl(control);
  }
  if (control) control->UpdateControl(0);
  RefreshFocusMark();
}

std::vector<FocusStop> PaintManager::GetFocusChain() const { return BuildFocusChain(m_areas, m_controls); }

FocusStop PaintManager::FocusableWalk(bool forward) {
  const std::vector<FocusStop> chain = GetFocusChain();
  const int n = static_cast<int>(chain.size());
  if (n == 0) return {};
  if (m_focus) {
    const FocusStop current{m_focus, m_focus->GetFocusStop()};
    auto it = std::find(chain.begin(), chain.end(), current);
    if (it != chain.end()) {
      const int at = static_cast<int>(it - chain.begin());
      return chain[static_cast<size_t>((at + (forward ? 1 : n - 1)) % n)];
    }
    // The focused control was hidden or left the order (its page went):
    // Tab starts again at the first stop, Shift+Tab at the last.
  }
  return forward ? chain.front() : chain.back();
}

MControl* PaintManager::GetNextFocusableControl() { return FocusableWalk(true).control; }
MControl* PaintManager::GetPrevFocusableControl() { return FocusableWalk(false).control; }

// The skin's accent: the colour its selections are drawn in, the same in
// every window whatever frame colour the window has.
ARGB PaintManager::GetAccentColour() const { return Manager::GetSelectColor() | 0xFF000000; }

CRect PaintManager::GetFocusMarkRect() const {
  if (!m_focusVisible || !m_focus || !m_focus->IsEnabled() || !IsShownInTree(m_focus)) return {};
  CRect mark = m_focus->GetFocusMarkRect();
  if (mark.IsRectEmpty()) return {};
  mark.InflateRect(kFocusMarkOutset, kFocusMarkOutset);
  return mark;
}

void PaintManager::DrawFocusMark(Canvas& canvas, CRect rect, ARGB accent) {
  constexpr ARGB kOuter = 0xFF000000;
  constexpr ARGB kInner = 0xFFFFFFFF;
  const auto ring = [&](CRect r, ARGB colour) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    canvas.FillRect(CRect(r.left, r.top, r.right, r.top + 1), colour);
    canvas.FillRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), colour);
    canvas.FillRect(CRect(r.left, r.top, r.left + 1, r.bottom), colour);
    canvas.FillRect(CRect(r.right - 1, r.top, r.right, r.bottom), colour);
  };
  CRect r = rect;
  r.InflateRect(kFocusMarkOutset, kFocusMarkOutset);
  ring(r, kOuter);
  r.DeflateRect(1, 1);
  ring(r, accent);
  r.DeflateRect(1, 1);
  ring(r, accent);
  r.DeflateRect(1, 1);
  ring(r, kInner);
}

bool PaintManager::GetKeyboardMenuPoint(CPoint& screen) const {
  const CRect mark = GetFocusMarkRect();
  if (mark.IsRectEmpty() || !m_window || !m_window->Exists()) return false;
  const platform::Point p = m_window->ClientToScreen({mark.left + kFocusMarkOutset, mark.bottom});
  screen = CPoint(p.x, p.y);
  return true;
}

void PaintManager::InvalidateFocusMark(CRect mark) {
  if (mark.IsRectEmpty()) return;
  if (m_layered) {
    Invalidate();
    return;
  }
  InvalidateRect(mark, 0);
}

void PaintManager::RefreshFocusMark() {
  const CRect now = GetFocusMarkRect();
  if (now == m_markRect) return;
  InvalidateFocusMark(m_markRect);
  InvalidateFocusMark(now);
  m_markRect = now;
}

void PaintManager::SetCapture() {
  if (m_window) m_window->SetCapture();
  m_captured = 1;
}

void PaintManager::ReleaseCapture() {
  if (m_window) m_window->ReleaseCapture();
  m_captured = 0;
}

int PaintManager::SetCursor(const std::wstring& name) {
  return m_window && m_window->Exists() && m_window->SetCursor(name) ? 1 : 0;
}

CRect PaintManager::GetClientRect() const {
  if (!m_window || !m_window->Exists()) return {};
  const platform::Rect r = m_window->GetClientRect();
  return {r.left, r.top, r.right, r.bottom};
}

CRect PaintManager::GetWindowRect() const {
  if (!m_window || !m_window->Exists()) return {};
  const platform::Rect r = m_window->GetWindowRect();
  return {r.left, r.top, r.right, r.bottom};
}

CSize PaintManager::GetClientSize() const { return GetClientRect().Size(); }

long PaintManager::SendMessageW(unsigned msg, unsigned wParam, long lParam) {
  return m_window ? static_cast<long>(m_window->SendMessage(msg, wParam, lParam)) : 0;
}

void PaintManager::PostMessageW(unsigned msg, unsigned wParam, long lParam) {
  if (m_window) m_window->PostMessage(msg, wParam, lParam);
}

// ---- per-control timers ----

int PaintManager::SetTimer(MControl* control, unsigned key, unsigned elapseMs) {
  if (!m_window || !m_window->Exists()) return 0;
  for (ControlTimer& t : m_timers) {
    if (t.control == control && t.key == key) {
      if (!t.killed) return 0;
      if (!m_window->SetTimer(t.number, elapseMs)) return 0;
      t.killed = false;
      return 1;
    }
  }
  const unsigned number = (m_lastTimerNumber + 1) % kTimerNumbers;
  if (!m_window->SetTimer(number, elapseMs)) return 0;
  m_lastTimerNumber = number;
  m_timers.push_back({key, number, false, control});
  return 1;
}

int PaintManager::KillTimer(MControl* control, unsigned key) {
  for (ControlTimer& t : m_timers) {
    if (t.control == control && t.key == key) {
      if (!t.killed && m_window) m_window->KillTimer(t.number);
      t.killed = true;
      return 1;
    }
  }
  return 0;
}

int PaintManager::KillTimer(MControl* control) {
  int found = 0;
  std::erase_if(m_timers, [&](const ControlTimer& t) {
    if (t.control != control) return false;
    if (!t.killed && m_window) StopNativeTimer(t.number);
    found = 1;
    return true;
  });
  return found;
}

void PaintManager::ClearTimers() {
  for (const ControlTimer& t : m_timers) {
    if (!t.killed && m_window) StopNativeTimer(t.number);
  }
  m_timers.clear();
}

void PaintManager::StopNativeTimer(unsigned number) {
  // Numbers wrap at 240, so a number may serve more than one record: the
  // native timer stays while another running record still uses it.
  int users = 0;
  for (const ControlTimer& t : m_timers) users += !t.killed && t.number == number;
  if (users <= 1 && m_window->Exists()) m_window->KillTimer(number);
}

unsigned PaintManager::GetTimerNumber(const MControl* control, unsigned key) const {
  for (const ControlTimer& t : m_timers) {
    if (t.control == control && t.key == key) return t.number;
  }
  return 0;
}

void PaintManager::OnTimer(unsigned number) {
  std::vector<MControl*> due;
  for (const ControlTimer& t : m_timers) {
    if (!t.killed && t.number == number) due.push_back(t.control);
  }
  for (MControl* control : due) {
    // A tick's handler may remove other controls; skip those that went.
    const bool alive = std::any_of(m_timers.begin(), m_timers.end(),
                                   [&](const ControlTimer& t) { return t.control == control && !t.killed; });
    if (alive) control->OnTimer();
  }
}

// ---- the periodic timer ----

unsigned PaintManager::SetMTimer(unsigned periodMs) {
  KillMTimer();
  m_periodicId = PlumeTimer::SetTimer(periodMs, L"", 0);
  if (m_periodicId != 0) m_periodMs = periodMs;
  return m_periodicId;
}

void PaintManager::KillMTimer() {
  m_periodMs = 0;
  SleepMTimer();
}

void PaintManager::SleepMTimer() {
  const unsigned id = m_periodicId;
  m_periodicId = 0;
  if (id) PlumeTimer::KillTimer(id);
}

void PaintManager::WakeMTimer() {
  if (m_periodicId != 0 || m_periodMs == 0 || !AnyControlWantsTicks()) return;
  m_periodicId = PlumeTimer::SetTimer(m_periodMs, L"", 0);
}

bool PaintManager::AnyControlWantsTicks() const {
  return std::any_of(m_periodic.begin(), m_periodic.end(), [](const MControl* control) {
    return control->IsRunTimer() && control->IsVisible() && control->IsParentVisible() && control->WantsTicks();
  });
}

void PaintManager::AddMTimer(MControl* control) {
  if (!control) return;
  if (std::find(m_periodic.begin(), m_periodic.end(), control) == m_periodic.end()) m_periodic.push_back(control);
  WakeMTimer();
}

void PaintManager::DeleteMiraTimer(MControl* control) { std::erase(m_periodic, control); }

void PaintManager::OnMTimer(unsigned id) {
  if (id == 0 || id != m_periodicId) return;
  DispatchScope dispatch(*this);
  // A tick may add or remove controls (its own included): go through a
  // copy, and skip each control that left the list in the meantime.
  const std::vector<MControl*> due = m_periodic;
  for (MControl* control : due) {
    if (std::find(m_periodic.begin(), m_periodic.end(), control) == m_periodic.end()) continue;
    if (control->IsRunTimer() && control->IsVisible() && control->IsParentVisible()) control->OnTimer();
  }
  // Nothing left to animate: the clock sleeps until a paint or a control
  // asks for ticks again.  (A tick that killed or restarted the timer
  // already decided.)
  if (m_periodicId == id && !AnyControlWantsTicks()) SleepMTimer();
}

// ---- tooltip and balloon tip ----

void PaintManager::SetTooltip(const wchar_t* text, CRect rect) {
  if (!text || !*text) {
    if (m_tooltip) m_tooltip->Hide();
    return;
  }
  if (!m_window || !m_window->Exists()) return;
  if (!m_tooltip) m_tooltip = std::make_unique<ToolTipWindow>(m_window);
  m_tooltip->Show(text, rect);
}

void PaintManager::ClearTooltip() {
  if (m_tooltip) m_tooltip->Hide();
  m_tooltipOwner = 0;
}

int PaintManager::SetAirBladderMsg(const wchar_t* text, CPoint screenPoint, AIRBLADDER_TYPE type,
                                   AIRBLADDER_MODE mode) {
  if (!m_window || !m_window->Exists()) return 0;
  if (!m_airBladder) {
    auto bladder = std::make_unique<MAirBladder>(m_window, this);
    if (!bladder->Create()) return 0;
    m_airBladder = std::move(bladder);
  }
  m_airBladder->SetMessage(text ? text : L"", screenPoint, type, mode);
  return 1;
}

void PaintManager::CreateShadow(int show, bool again) {
  MShadow::Initialize(m_appModule, again);
  if (!m_shadow) m_shadow = std::make_unique<MShadow>();
  m_shadow->ShowShadow(show);
  m_shadow->Create(this);
}

void PaintManager::ShowAirBladder(int show, int ownerId) {
  if (!m_airBladder) return;
  if (show) {
    m_airBladderOwner = ownerId;
    m_airBladder->Show(true);
    return;
  }
  if (ownerId != 0 && ownerId != m_airBladderOwner) return;
  m_airBladder->Show(false);
}

// ---- image registry ----

namespace {

// The record of a freshly loaded picture cut into `states` equal slices; the
// first request fixes the state count for everyone who asks later.
std::unique_ptr<ImgResInfo> SlicedImage(std::unique_ptr<Image> image, int states) {
  auto info = std::make_unique<ImgResInfo>();
  info->states = std::max(1, states);
  info->sliceWidth = image->GetWidth() / info->states;
  info->height = image->GetHeight();
  info->image = std::move(image);
  return info;
}

}  // namespace

ImgResInfo* PaintManager::AddImgResInfo(const wchar_t* file, int states) {
  if (!file || !*file) return nullptr;
  auto found = m_fileImages.find(file);
  if (found != m_fileImages.end()) return found->second.get();
  std::unique_ptr<Image> image = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  if (!image) return nullptr;
  auto info = SlicedImage(std::move(image), states);
  info->fileName = file;
  ImgResInfo* result = info.get();
  m_fileImages.emplace(file, std::move(info));
  return result;
}

ImgResInfo* PaintManager::AddImgResInfo(unsigned resId, const CString& resType, int states, int fromApplication) {
  auto& map = fromApplication ? m_appImages : m_toolkitImages;
  auto found = map.find(resId);
  if (found != map.end()) return found->second.get();
  HINSTANCE module = fromApplication ? m_appModule : &ResourceModule::Toolkit();
  std::unique_ptr<Image> image = MRender::LoadImageFromIDResource(resId, resType, module);
  if (!image) return nullptr;
  auto info = SlicedImage(std::move(image), states);
  info->resourceId = resId;
  ImgResInfo* result = info.get();
  map.emplace(resId, std::move(info));
  return result;
}

void PaintManager::ClearImgResInfo() {
  m_fileImages.clear();
  m_appImages.clear();
  m_toolkitImages.clear();
}

// ---- font registry ----

bool PaintManager::AddTempFont(const wchar_t* family, const wchar_t* file) {
  if (!family || !file) return false;
  if (m_fonts.count(family)) return true;
  if (!FontRegistry::AddFontFile(family, platform::ToUtf8(file)) && !FontRegistry::IsRegistered(family)) {
    return false;
  }
  m_fonts.emplace(family, FontRegistry::Resolve(family));
  return true;
}

bool PaintManager::AddTempFont(const wchar_t* family, unsigned resId) {
  if (!family) return false;
  if (m_fonts.count(family)) return true;
  if (!FontRegistry::AddFontResource(family, resId) && !FontRegistry::IsRegistered(family)) return false;
  m_fonts.emplace(family, FontRegistry::Resolve(family));
  return true;
}

bool PaintManager::AddGDITempFont(unsigned resId) {
  if (resId == FontRegistry::kEmbeddedFontResource) return FontRegistry::EnsureEmbeddedFont();
  return FontRegistry::AddFontResource(L"resource-" + std::to_wstring(resId), resId);
}

std::wstring PaintManager::FindTempFont(const wchar_t* family) {
  const std::wstring name = family ? family : L"";
  auto found = m_fonts.find(name);
  if (found != m_fonts.end()) return name;
  if (!name.empty() && (FontRegistry::IsRegistered(name) || FontRegistry::IsInstalled(name))) {
    m_fonts.emplace(name, FontRegistry::Resolve(name));
    return name;
  }
  // Neither registered nor installed: the embedded font, so that text is
  // never drawn in nothing.
  FontRegistry::EnsureEmbeddedFont();
  return FontRegistry::kEmbeddedFontFamily;
}

void PaintManager::ClearTempFont() {
  m_fonts.clear();
}
