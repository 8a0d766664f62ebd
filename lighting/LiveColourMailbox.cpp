#include "lighting/LiveColourMailbox.h"

#include <utility>

LiveColourMailbox::LiveColourMailbox(platform::MessageTarget* target, std::uint32_t message)
    : m_target(target), m_message(message) {}

void LiveColourMailbox::Deliver(std::vector<KeyColour> colours) { DeliverReusing(colours); }

void LiveColourMailbox::DeliverReusing(std::vector<KeyColour>& colours) {
  bool post = false;
  {
    std::scoped_lock lock(m_lock);
    m_colours.swap(colours);
    colours.clear();
    post = !m_waiting;
    m_waiting = true;
    if (post) ++m_posted;
  }
  if (post && m_target) m_target->PostMessage(m_message, 0, 0);
}

std::vector<KeyColour> LiveColourMailbox::Take() {
  std::vector<KeyColour> colours;
  TakeInto(colours);
  return colours;
}

bool LiveColourMailbox::TakeInto(std::vector<KeyColour>& colours) {
  colours.clear();
  std::scoped_lock lock(m_lock);
  m_waiting = false;
  m_colours.swap(colours);
  return !colours.empty();
}

int LiveColourMailbox::Posted() const {
  std::scoped_lock lock(m_lock);
  return m_posted;
}
