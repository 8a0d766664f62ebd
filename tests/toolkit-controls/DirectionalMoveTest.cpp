// The arrows over a picture of parts: straight ahead before off to the
// side, staying put at the edge.
#include <gtest/gtest.h>

#include <vector>

#include "platform/VirtualKeys.h"
#include "toolkit/controls/DirectionalMove.h"

namespace {

// A media icon above a function row with a gap after Esc, and a number row.
const std::vector<CRect> kParts = {
    CRect(0, 0, 40, 28),                                                    // 0 icon
    CRect(0, 38, 36, 66),   CRect(80, 38, 116, 66), CRect(120, 38, 156, 66),  // 1 Esc, 2 F1, 3 F2
    CRect(0, 76, 36, 104),  CRect(40, 76, 76, 104), CRect(80, 76, 116, 104),  // 4 `, 5 1, 6 2
};

TEST(DirectionalMove, ArrowsGoToTheNearestPartAheadRatherThanAside) {
  struct Case {
    int from;
    int key;
    int expected;
  };
  const Case cases[] = {
      {1, VirtualKey::Right, 2},  // across the gap, not up to the icon
      {2, VirtualKey::Right, 3},  {3, VirtualKey::Left, 2},  {0, VirtualKey::Down, 1},
      {2, VirtualKey::Down, 6},   {6, VirtualKey::Up, 2},    {5, VirtualKey::Left, 4},
      {3, VirtualKey::Right, 3},  // the edge: stays
      {4, VirtualKey::Left, 4},   {0, VirtualKey::Up, 0},
      {-1, VirtualKey::Down, 0},  // nothing chosen yet: the first part
      {1, VirtualKey::Tab, -1},   // no arrow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveInDirection(kParts, c.from, static_cast<unsigned>(c.key)), c.expected)
        << "from " << c.from << " key " << c.key;
  }
  EXPECT_EQ(MoveInDirection({}, 0, static_cast<unsigned>(VirtualKey::Down)), -1);
}

}  // namespace
