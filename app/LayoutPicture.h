#pragma once
// Puts a keyboard layout on a keyboard picture: the layout's image at its
// size (the one whose caps read as the language's keyboards print them, when
// the skin has it) and one item for each of its keys, in place of any there
// were, each described in the language in force (the tip over the key).
// UI thread.
class KeyboardCtrl;
class KeyboardLayout;

void ShowLayout(KeyboardCtrl& keyboard, const KeyboardLayout& layout);
// Shows the language's picture and describes the keys again after the
// language changed; the keys keep their colours and marks.
void DescribeLayoutKeys(KeyboardCtrl& keyboard, const KeyboardLayout& layout);
