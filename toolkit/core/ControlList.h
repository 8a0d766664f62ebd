#pragma once
// An owned, ordered list of controls: the child lists of MControl and the
// two top-level lists of PaintManager.  The list owns its controls
// (std::unique_ptr); the pointers it hands out are non-owning links.
//
// Changing the list while going through it is safe: Take leaves an empty
// slot that every walk skips, and the slots are closed up only when no
// walk is running.  A control taken out during a walk is therefore never
// reached by that walk again, and no walk ever reads a freed slot.  Walks
// go by index, so a control added during a walk is reached by it too.
//
// Thread-safety: UI thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "toolkit/core/Types.h"

class MControl;

class ControlList {
 public:
  ControlList();
  ~ControlList();
  ControlList(const ControlList&) = delete;
  ControlList& operator=(const ControlList&) = delete;

  // Goes through the live controls in order; empty slots are skipped.
  class Iterator {
   public:
    using value_type = MControl*;
    using difference_type = std::ptrdiff_t;
    using reference = MControl*;
    using iterator_category = std::forward_iterator_tag;
    Iterator() = default;
    Iterator(const ControlList* list, size_t index) : m_list(list), m_index(index) { Skip(); }
    MControl* operator*() const { return m_list->m_items[m_index].get(); }
    Iterator& operator++() {
      ++m_index;
      Skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const {
      return AtEnd() == other.AtEnd() && (AtEnd() || m_index == other.m_index);
    }

   private:
    bool AtEnd() const { return !m_list || m_index >= m_list->m_items.size(); }
    void Skip() {
      while (!AtEnd() && !m_list->m_items[m_index]) ++m_index;
    }
    const ControlList* m_list = nullptr;
    size_t m_index = 0;
  };

  // A walk: holds the slots open while it lives.  Use it (for (MControl* c :
  // list.Walk())) whenever the body may add or remove controls.
  class Walker {
   public:
    explicit Walker(const ControlList& list) : m_list(list) { ++m_list.m_walks; }
    ~Walker();
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;
    Iterator begin() const { return m_list.begin(); }
    Iterator end() const { return m_list.end(); }

   private:
    const ControlList& m_list;
  };

  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(); }
  Walker Walk() const { return Walker(*this); }

  // Live controls.
  size_t size() const { return m_live; }
  bool empty() const { return m_live == 0; }
  MControl* front() const { return *begin(); }
  // The live control at this position (0 = first), or null past the end.
  MControl* At(size_t position) const;
  MControl* operator[](size_t position) const { return At(position); }
  // The live controls, in order (a copy, for code that needs positions).
  std::vector<MControl*> Snapshot() const;

  // Appends; returns the control (null when given none).
  MControl* Add(std::unique_ptr<MControl> control);
  // Takes the control out of this list (not its descendants' lists); null
  // when it is not a member.
  std::unique_ptr<MControl> Take(const MControl* control);
  // Takes every control out, in order.
  std::vector<std::unique_ptr<MControl>> TakeAll();
  // Deletes every control, in order.
  void DeleteAll();

  // Whether the control is a member of this very list.
  bool Has(const MControl* control) const;
  // Whether the control is a member or lies anywhere below a member.
  bool Holds(const MControl* control) const;
  // The first control with this id among the members and then below each
  // member in turn (depth first), or null.
  MControl* Find(unsigned id) const;
  // The last (topmost) visible member that takes the point (PtInRect).
  MControl* HitTest(CPoint point) const;

 private:
  friend class Walker;
  void Compact() const;

  mutable std::vector<std::unique_ptr<MControl>> m_items;
  size_t m_live = 0;
  mutable int m_walks = 0;
  mutable bool m_holes = false;
};
