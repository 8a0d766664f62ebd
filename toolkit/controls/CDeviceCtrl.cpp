#include "toolkit/controls/CDeviceCtrl.h"

#include <algorithm>

#include "platform/VirtualKeys.h"
#include "toolkit/controls/ControlDrawing.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"

CDeviceCtrl::CDeviceCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
  m_tabStop = 1;
}

int CDeviceCtrl::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || modifiers != 0) return 0;
  const int key = static_cast<int>(vk);
  int press = -1;
  {
    std::scoped_lock lock(m_itemsLock);
    const int count = static_cast<int>(m_items.size());
    const auto shown = [&](int i) { return i >= 0 && i < count && m_items[static_cast<size_t>(i)]->state != 0; };
    if (key == VirtualKey::Return || key == VirtualKey::Space) {
      if (!shown(m_hover)) return 1;
      m_current = m_hover;
      press = m_hover;
    } else if (key == VirtualKey::Up || key == VirtualKey::Down) {
      const int step = key == VirtualKey::Down ? 1 : -1;
      int i = m_hover < 0 ? (step > 0 ? 0 : count - 1) : m_hover + step;
      while (i >= 0 && i < count && !shown(i)) i += step;
      if (shown(i) && i != m_hover) {
        m_hover = i;
        UpdateControl(1);
      }
      return 1;
    } else {
      return 0;
    }
  }
  // Outside the lock: the parent may change the entries.
  SendMessageW(CN_PRESS, static_cast<unsigned>(press), 0);
  return 1;
}

CRect CDeviceCtrl::GetFocusMarkRect() const {
  std::scoped_lock lock(m_itemsLock);
  if (m_hover < 0 || m_hover >= static_cast<int>(m_items.size())) return m_rect;
  CRect r = m_items[static_cast<size_t>(m_hover)]->rect;
  if (r.IsRectEmpty()) return m_rect;
  r.OffsetRect(m_rect.left, m_rect.top);
  return r;
}

void CDeviceCtrl::AddDevice(const CString& name, int value1, int value2, int type, bool listed) {
  auto item = std::make_unique<DeviceItem>();
  item->name = name;
  item->value1 = value1;
  item->value2 = value2;
  item->type = type;
  item->listed = listed;
  item->state = listed ? 2 : 0;
  std::scoped_lock lock(m_itemsLock);
  m_items.push_back(std::move(item));
}

void CDeviceCtrl::SetDeviceState(int type, int state) {
  {
    std::scoped_lock lock(m_itemsLock);
    for (size_t i = 0; i < m_items.size(); ++i) {
      if (m_items[i]->type != type) continue;
      m_items[i]->state = state;
      if (state != 0) m_current = static_cast<int>(i);
      break;
    }
    m_connected = 0;
    for (const auto& item : m_items) m_connected += item->state == 1 ? 1 : 0;
  }
  UpdateControl(1);
}

void CDeviceCtrl::ResetAllState() {
  {
    std::scoped_lock lock(m_itemsLock);
    // A listed entry goes back to "not connected", so a keyboard that is
    // unplugged still shows in grey; the others are hidden again.
    for (const auto& item : m_items) item->state = item->listed ? 2 : 0;
  }
  UpdateControl(1);
}

int CDeviceCtrl::GetCurDeviceType() const {
  std::scoped_lock lock(m_itemsLock);
  if (m_current < 0 || m_current >= static_cast<int>(m_items.size()) || m_connected == 0) return 0;
  return m_items[static_cast<size_t>(m_current)]->type;
}

void CDeviceCtrl::ClearList() {
  {
    std::scoped_lock lock(m_itemsLock);
    m_items.clear();
    m_connected = 0;
    m_hover = -1;
    m_current = -1;
  }
  UpdateControl(1);
}

size_t CDeviceCtrl::GetCount() const {
  std::scoped_lock lock(m_itemsLock);
  return m_items.size();
}

DeviceItem CDeviceCtrl::GetItem(size_t index) const {
  std::scoped_lock lock(m_itemsLock);
  return index < m_items.size() ? *m_items[index] : DeviceItem{};
}

int CDeviceCtrl::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  std::scoped_lock lock(m_itemsLock);
  const int before = m_hover;
  const auto inWindow = [this](const CRect& r) {
    CRect moved = r;
    moved.OffsetRect(m_rect.left, m_rect.top);
    return moved;
  };
  if (m_rect.PtInRect(point)) {
    const bool stays = m_hover >= 0 && m_hover < static_cast<int>(m_items.size()) &&
                       inWindow(m_items[static_cast<size_t>(m_hover)]->rect).PtInRect(point);
    if (!stays) {
      m_hover = -1;
      for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->state != 0 && inWindow(m_items[i]->rect).PtInRect(point)) {
          m_hover = static_cast<int>(i);
          break;
        }
      }
    }
  } else {
    m_hover = -1;
  }
  ShowHandCursor(*this, m_hover >= 0);
  if (m_hover != before) UpdateControl(1);
  return m_rect.PtInRect(point) ? 1 : 0;
}

int CDeviceCtrl::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !m_rect.PtInRect(point) || m_hover < 0) return 0;
  m_current = m_hover;
  SendMessageW(CN_PRESS, static_cast<unsigned>(m_hover), 0);
  return 1;
}

void CDeviceCtrl::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, [&](Canvas& cache) {
    const int w = m_rect.Width();
    std::scoped_lock lock(m_itemsLock);
    // Drawn while any entry is shown: connected ones, or listed ones
    // waiting for their keyboard.
    const bool anyShown =
        std::any_of(m_items.begin(), m_items.end(), [](const auto& item) { return item->state != 0; });
    if (anyShown) {
      CRect row(0, 0, w, kRowHeight);
      const TextFont font = GetDrawFont();
      TextFormat format;
      format.horizontal = TextAlign::Center;
      format.vertical = TextAlign::Center;
      for (int pass = 1; pass <= 2; ++pass) {
        for (const auto& item : m_items) {
          if (item->state != pass) continue;
          item->rect = row;
          if (m_image && m_sliceWidth > 0) {
            const int slice = pass == 1 ? 1 : 0;
            MRender::DrawImageFrame(cache, m_image, row, slice * m_sliceWidth, 0, m_sliceWidth, m_imageHeight, 12);
          }
          cache.DrawText(item->name, row, font, format, pass == 1 ? m_textColour : 0xFF808080);
          row.OffsetRect(0, m_pitch);
        }
      }
    }
  });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CDeviceCtrl",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<CDeviceCtrl>});
}  // namespace
