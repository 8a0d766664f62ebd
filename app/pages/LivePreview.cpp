#include "app/pages/LivePreview.h"

#include "lighting/LiveColourMailbox.h"
#include "toolkit/controls/KeyboardCtrl.h"

LivePreview::LivePreview(KeyboardCtrl& keyboard, LiveColourMailbox& mailbox)
    : m_keyboard(keyboard), m_mailbox(mailbox) {}

bool LivePreview::OnColoursPosted() {
  const auto colours = m_mailbox.Take();
  if (colours.empty()) return false;
  for (const auto& key : colours) m_keyboard.SetKeyColor(key.code, key.rgb);
  m_keyboard.UpdateControl(1);
  return true;
}
