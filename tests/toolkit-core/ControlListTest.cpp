// The one child list behind MControl and PaintManager: ownership, find and
// hit-test through the tree, and changes made while it is being walked.
#include "toolkit/core/ControlList.h"

#include <gtest/gtest.h>

#include <set>

#include "CoreTestSupport.h"

namespace {

// Reports its own deletion.
class Tracked : public TestControl {
 public:
  Tracked(MObject* parent, unsigned id, CRect rect, std::set<unsigned>& gone, int visible = 1)
      : TestControl(parent, id, rect, visible), m_gone(gone) {}
  ~Tracked() override { m_gone.insert(m_id); }

 private:
  std::set<unsigned>& m_gone;
};

std::vector<unsigned> Ids(const ControlList& list) {
  std::vector<unsigned> ids;
  for (MControl* c : list) ids.push_back(c->GetControlID());
  return ids;
}

TEST(ControlList, OwnsFindsAndHitTests) {
  std::set<unsigned> gone;
  RecordingParent parent;
  {
    ControlList list;
    MControl* a = list.Add(std::make_unique<Tracked>(&parent, 1, CRect(0, 0, 50, 50), gone));
    MControl* b = list.Add(std::make_unique<Tracked>(&parent, 2, CRect(25, 25, 75, 75), gone));
    list.Add(std::make_unique<Tracked>(&parent, 3, CRect(0, 0, 100, 100), gone, 0));  // hidden
    auto* nested = static_cast<TestControl*>(a)->AddNew<Tracked>(4u, CRect(5, 5, 10, 10), gone);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(Ids(list), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(list.Find(2), b);
    EXPECT_EQ(list.Find(4), nested);  // below a member
    EXPECT_EQ(list.Find(9), nullptr);
    EXPECT_TRUE(list.Has(b));
    EXPECT_FALSE(list.Has(nested));
    EXPECT_TRUE(list.Holds(nested));
    // The topmost visible one: b lies over a, the hidden one does not count.
    EXPECT_EQ(list.HitTest(CPoint(30, 30)), b);
    EXPECT_EQ(list.HitTest(CPoint(10, 10)), a);
    EXPECT_EQ(list.HitTest(CPoint(90, 90)), nullptr);

    std::unique_ptr<MControl> taken = list.Take(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(list.Take(b), nullptr);
    EXPECT_EQ(Ids(list), (std::vector<unsigned>{1, 3}));
    EXPECT_TRUE(gone.empty());
    taken.reset();
    EXPECT_EQ(gone, (std::set<unsigned>{2}));
  }
  // The list deletes what it still holds, with the subtrees.
  EXPECT_EQ(gone, (std::set<unsigned>{1, 2, 3, 4}));
}

TEST(ControlList, AWalkSkipsWhatItsBodyRemovedAndReachesWhatItAdded) {
  std::set<unsigned> gone;
  RecordingParent parent;
  ControlList list;
  for (unsigned id = 1; id <= 4; ++id) list.Add(std::make_unique<Tracked>(&parent, id, CRect(), gone));
  std::vector<unsigned> seen;
  std::vector<std::unique_ptr<MControl>> removed;
  for (MControl* c : list.Walk()) {
    seen.push_back(c->GetControlID());
    if (c->GetControlID() == 1) {
      // Removes itself and a later sibling, and adds one at the end.
      removed.push_back(list.Take(c));
      removed.push_back(list.Take(list.Find(3)));
      list.Add(std::make_unique<Tracked>(&parent, 5, CRect(), gone));
    }
  }
  EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 4, 5}));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(Ids(list), (std::vector<unsigned>{2, 4, 5}));
  EXPECT_EQ(list.At(1)->GetControlID(), 4u);
  EXPECT_EQ(list.At(3), nullptr);
  EXPECT_TRUE(gone.empty());  // taken, not deleted

  // Nested walks: the slots close only after the outer one ends.
  for (MControl* outer : list.Walk()) {
    for (MControl* inner : list.Walk()) {
      if (inner->GetControlID() == 4 && outer->GetControlID() == 2) removed.push_back(list.Take(inner));
    }
  }
  EXPECT_EQ(Ids(list), (std::vector<unsigned>{2, 5}));
  list.DeleteAll();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(gone, (std::set<unsigned>{2, 5}));
}

}  // namespace
