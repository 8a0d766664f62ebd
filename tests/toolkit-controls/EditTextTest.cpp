// The editing rules of a one-line field: caret moves, selection, words,
// limit, digits only and what pasting does to line breaks.
#include <gtest/gtest.h>

#include "toolkit/controls/EditText.h"

namespace {

TEST(EditText, InsertReplacesTheSelectionAndKeepsTheLimit) {
  struct Case {
    const wchar_t* start;
    int anchor, caret, limit;
    bool digits;
    const wchar_t* typed;
    const wchar_t* result;
    int caretAfter;
    bool changed;
  };
  const Case cases[] = {
      {L"", 0, 0, 0, false, L"abc", L"abc", 3, true},
      {L"hello", 1, 4, 0, false, L"EY", L"hEYo", 3, true},
      {L"hello", 5, 5, 7, false, L" world", L"hello w", 7, true},     // cut at the limit
      {L"1234567", 7, 7, 7, false, L"8", L"1234567", 7, false},         // full
      {L"1234567", 0, 7, 7, false, L"9", L"9", 1, true},                // a selection makes room
      {L"12", 2, 2, 0, true, L"3", L"123", 3, true},
      {L"12", 2, 2, 0, true, L"x", L"12", 2, false},                   // digits only
      {L"12", 2, 2, 0, true, L"3a", L"12", 2, false},
      {L"a", 1, 1, 0, false, L"b\r\nc\td\x01", L"ab c d", 6, true},   // line breaks become spaces
      {L"ab", 0, 2, 0, false, L"", L"ab", 2, false},
  };
  for (const Case& c : cases) {
    EditText edit;
    edit.SetNumberOnly(c.digits);
    edit.SetText(c.start);
    edit.SetLimit(c.limit);
    edit.MoveCaret(c.anchor, false);
    edit.MoveCaret(c.caret, true);
    EXPECT_EQ(edit.Insert(c.typed), c.changed) << c.typed;
    EXPECT_EQ(edit.GetText(), c.result) << c.typed;
    EXPECT_EQ(edit.GetCaret(), c.caretAfter) << c.typed;
  }
}

TEST(EditText, CaretMovesByCharacterAndWordAndSelectsWithShift) {
  EditText edit;
  edit.SetText(L"red green  blue");
  EXPECT_EQ(edit.GetCaret(), 15);
  edit.MoveLeft(false, true);
  EXPECT_EQ(edit.GetCaret(), 11);  // start of "blue"
  edit.MoveLeft(true, true);
  EXPECT_EQ(edit.GetCaret(), 4);   // start of "green", selecting
  EXPECT_EQ(edit.GetSelectedText(), L"green  ");
  edit.MoveRight(false, false);    // collapses to the selection's right edge
  EXPECT_EQ(edit.GetCaret(), 11);
  EXPECT_FALSE(edit.HasSelection());
  edit.MoveHome(true);
  EXPECT_EQ(edit.GetSelection(), std::make_pair(0, 11));
  edit.MoveRight(false, true);
  EXPECT_EQ(edit.GetCaret(), 3);   // end of "red"
  edit.MoveCaret(-5, false);
  EXPECT_EQ(edit.GetCaret(), 0);
  edit.MoveCaret(99, false);
  EXPECT_EQ(edit.GetCaret(), 15);
}

TEST(EditText, DoubleClickWordsAndDeletion) {
  EditText edit;
  edit.SetText(L"macro_1, delay");
  edit.SelectWord(3);
  EXPECT_EQ(edit.GetSelectedText(), L"macro_1");
  edit.SelectWord(7);
  EXPECT_EQ(edit.GetSelectedText(), L", ");
  edit.MoveEnd(false);
  EXPECT_TRUE(edit.Backspace(true));
  EXPECT_EQ(edit.GetText(), L"macro_1, ");
  EXPECT_TRUE(edit.Backspace(false));
  EXPECT_EQ(edit.GetText(), L"macro_1,");
  edit.MoveHome(false);
  EXPECT_FALSE(edit.Backspace(false));
  EXPECT_TRUE(edit.Delete(true));
  EXPECT_EQ(edit.GetText(), L",");
  edit.MoveEnd(false);
  EXPECT_FALSE(edit.Delete(false));
  edit.SelectAll();
  EXPECT_TRUE(edit.Delete(false));
  EXPECT_EQ(edit.GetText(), L"");
}

TEST(EditText, SetTextAndLimitCutAtOnce) {
  EditText edit;
  edit.SetLimit(4);
  edit.SetText(L"abcdef");
  EXPECT_EQ(edit.GetText(), L"abcd");
  edit.SetLimit(2);
  EXPECT_EQ(edit.GetText(), L"ab");
  EXPECT_EQ(edit.GetCaret(), 2);
  edit.SetNumberOnly(true);
  edit.SetLimit(0);
  edit.SetText(L"a1b2");
  EXPECT_EQ(edit.GetText(), L"12");
}

TEST(EditText, AGivenTextOverTheLimitStaysWholeAndTypingStops) {
  struct Case {
    int anchor, caret;
    std::wstring typed;
    std::wstring result;
    bool changed, cut;
  };
  const Case cases[] = {
      {10, 10, L"x", L"A long name", false, true},   // nothing more fits
      {0, 11, L"ab", L"ab", true, false},            // all of it selected: room again
      {5, 11, L"xyz", L"A lonx", true, true},        // room for one more only
      {10, 10, L"", L"A long name", false, false},
  };
  for (const Case& c : cases) {
    EditText edit;
    edit.SetLimit(6);
    edit.SetTextAsGiven(L"A long name");
    EXPECT_EQ(edit.GetText(), L"A long name");
    edit.MoveCaret(c.anchor, false);
    edit.MoveCaret(c.caret, true);
    EXPECT_EQ(edit.Insert(c.typed), c.changed) << c.typed;
    EXPECT_EQ(edit.GetText(), c.result) << c.typed;
    EXPECT_EQ(edit.InsertWasCut(), c.cut) << c.typed;
  }
}

}  // namespace
