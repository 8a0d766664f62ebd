#pragma once
// The light page's keyboard picture showing what the keyboard shows while a
// music or screen mode runs: the worker's colours (LiveColourMailbox) are
// put on the picture's keys when the mailbox's message arrives.
//
// Thread rules: UI thread.
class KeyboardCtrl;
class LiveColourMailbox;

class LivePreview {
 public:
  LivePreview(KeyboardCtrl& keyboard, LiveColourMailbox& mailbox);
  // On the mailbox's message: shows the latest colours.  False when there
  // were none.
  bool OnColoursPosted();

 private:
  KeyboardCtrl& m_keyboard;
  LiveColourMailbox& m_mailbox;
};
