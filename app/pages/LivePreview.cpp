#include "app/pages/LivePreview.h"

#include <algorithm>

#include "lighting/LiveColourMailbox.h"
#include "toolkit/controls/KeyboardCtrl.h"

LivePreview::LivePreview(KeyboardCtrl& keyboard, LiveColourMailbox& mailbox)
    : m_keyboard(keyboard), m_mailbox(mailbox) {}

bool LivePreview::OnColoursPosted() {
  auto colours = m_mailbox.Take();
  if (colours.empty()) return false;
  const auto same = [](const KeyColour& a, const KeyColour& b) { return a.code == b.code && a.rgb == b.rgb; };
  if (std::equal(colours.begin(), colours.end(), m_shown.begin(), m_shown.end(), same)) return false;
  for (const auto& key : colours) m_keyboard.SetKeyColor(key.code, key.rgb);
  m_keyboard.ShowChangedKeys();
  m_shown = std::move(colours);
  return true;
}
