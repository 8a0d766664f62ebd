#include "app/pages/LivePreview.h"

#include <algorithm>

#include "lighting/LiveColourMailbox.h"
#include "toolkit/controls/KeyboardCtrl.h"

LivePreview::LivePreview(KeyboardCtrl& keyboard, LiveColourMailbox& mailbox)
    : m_keyboard(keyboard), m_mailbox(mailbox) {}

bool LivePreview::OnColoursPosted() {
  if (!m_mailbox.TakeInto(m_taken)) return false;
  const auto same = [](const KeyColour& a, const KeyColour& b) { return a.code == b.code && a.rgb == b.rgb; };
  if (std::equal(m_taken.begin(), m_taken.end(), m_shown.begin(), m_shown.end(), same)) return false;
  for (const auto& key : m_taken) m_keyboard.SetKeyColor(key.code, key.rgb);
  m_keyboard.ShowChangedKeys();
  // The colours shown stay for the next comparison; the storage of those
  // shown before goes round again through the mailbox.
  m_shown.swap(m_taken);
  return true;
}

void LivePreview::Drop() { m_mailbox.TakeInto(m_taken); }
