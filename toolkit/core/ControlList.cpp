#include "toolkit/core/ControlList.h"

#include <algorithm>

#include "toolkit/core/MControl.h"

ControlList::ControlList() = default;

ControlList::~ControlList() { DeleteAll(); }

ControlList::Walker::~Walker() {
  if (--m_list.m_walks == 0 && m_list.m_holes) m_list.Compact();
}

void ControlList::Compact() const {
  std::erase_if(m_items, [](const std::unique_ptr<MControl>& item) { return !item; });
  m_holes = false;
}

MControl* ControlList::At(size_t position) const {
  for (MControl* control : *this) {
    if (position-- == 0) return control;
  }
  return nullptr;
}

std::vector<MControl*> ControlList::Snapshot() const {
  std::vector<MControl*> controls;
  controls.reserve(m_live);
  for (MControl* control : *this) controls.push_back(control);
  return controls;
}

MControl* ControlList::Add(std::unique_ptr<MControl> control) {
  if (!control) return nullptr;
  // Closing the gaps moves slots, which only a list nobody walks allows.
  if (m_walks == 0 && m_holes) Compact();
  m_items.push_back(std::move(control));
  ++m_live;
  return m_items.back().get();
}

std::unique_ptr<MControl> ControlList::Take(const MControl* control) {
  if (!control) return nullptr;
  for (std::unique_ptr<MControl>& item : m_items) {
    if (item.get() != control) continue;
    std::unique_ptr<MControl> taken = std::move(item);
    // The slot stays (empty) so that a walk in progress keeps its place.
    m_holes = true;
    --m_live;
    return taken;
  }
  return nullptr;
}

std::vector<std::unique_ptr<MControl>> ControlList::TakeAll() {
  std::vector<std::unique_ptr<MControl>> taken;
  taken.reserve(m_live);
  for (std::unique_ptr<MControl>& item : m_items) {
    if (item) taken.push_back(std::move(item));
  }
  m_holes = !m_items.empty();
  m_live = 0;
  if (m_walks == 0) Compact();
  return taken;
}

void ControlList::DeleteAll() {
  std::vector<std::unique_ptr<MControl>> doomed = TakeAll();
  for (std::unique_ptr<MControl>& control : doomed) control.reset();
}

bool ControlList::Has(const MControl* control) const {
  if (!control) return false;
  return std::any_of(m_items.begin(), m_items.end(),
                     [control](const std::unique_ptr<MControl>& item) { return item.get() == control; });
}

bool ControlList::Holds(const MControl* control) const {
  if (!control) return false;
  for (const MControl* member : *this) {
    if (member->Contains(control)) return true;
  }
  return false;
}

MControl* ControlList::Find(unsigned id) const {
  for (MControl* member : *this) {
    if (member->GetControlID() == id) return member;
    if (MControl* found = member->GetControl(id)) return found;
  }
  return nullptr;
}

MControl* ControlList::HitTest(CPoint point) const {
  MControl* hit = nullptr;
  for (MControl* member : *this) {
    if (member->IsVisible() && member->PtInRect(point)) hit = member;
  }
  return hit;
}
