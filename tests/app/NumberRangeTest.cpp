// What becomes of a number typed into a box with a range: past the largest
// it is the largest at once, below the least it is the least when the edit
// ends, and while the first digits of an in-range number are typed it
// stands.
#include <gtest/gtest.h>

#include "app/pages/NumberRange.h"

namespace {

constexpr NumberRange kTimes{1, 99};
constexpr NumberRange kPort{1024, 65535};

struct Case {
  const wchar_t* typed;
  NumberRange range;
  std::optional<std::wstring> whileTyping;
  std::optional<std::wstring> atEnd;
};

}  // namespace

TEST(NumberRangeTest, ATypedNumberKeepsToItsRange) {
  const Case cases[] = {
      {L"5", kTimes, std::nullopt, std::nullopt},
      {L"99", kTimes, std::nullopt, std::nullopt},
      {L"100", kTimes, L"99", L"99"},
      {L"0", kTimes, std::nullopt, L"1"},
      {L"", kTimes, std::nullopt, L"1"},
      {L"007", kTimes, std::nullopt, L"7"},
      // The first digits of 8080 are below the least: typing goes on.
      {L"80", kPort, std::nullopt, L"1024"},
      {L"808", kPort, std::nullopt, L"1024"},
      {L"8080", kPort, std::nullopt, std::nullopt},
      {L"99999", kPort, L"65535", L"65535"},
      {L"99999999999999999999", kPort, L"65535", L"65535"},
      {L"31000", NumberRange{0, 31000}, std::nullopt, std::nullopt},
      {L"31001", NumberRange{0, 31000}, L"31000", L"31000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << ", range " << c.range.least << "-"
                                    << c.range.largest);
    EXPECT_EQ(ClampWhileTyping(c.typed, c.range), c.whileTyping);
    EXPECT_EQ(ClampAtEnd(c.typed, c.range), c.atEnd);
  }
}
