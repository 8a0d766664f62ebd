#pragma once
// The light page's keyboard picture showing what the keyboard shows while a
// music or screen mode runs: the worker's colours (LiveColourMailbox) are
// put on the picture's keys when the mailbox's message arrives.
//
// Thread rules: UI thread.
#include <vector>

#include "model/KeyColour.h"

class KeyboardCtrl;
class LiveColourMailbox;

class LivePreview {
 public:
  LivePreview(KeyboardCtrl& keyboard, LiveColourMailbox& mailbox);
  // On the mailbox's message: shows the latest colours.  False when there
  // were none or they are the ones shown already (a still picture, as in
  // silence over a plain background, costs no repaint).
  bool OnColoursPosted();
  // Takes the latest colours without showing them (the picture is not
  // seen), so that the mailbox posts again for the next ones.
  void Drop();

 private:
  KeyboardCtrl& m_keyboard;
  LiveColourMailbox& m_mailbox;
  std::vector<KeyColour> m_shown;
  // The colours just taken; its storage goes back to the mailbox.
  std::vector<KeyColour> m_taken;
};
