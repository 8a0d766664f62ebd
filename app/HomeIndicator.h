#pragma once
// The home page's device indicator as detection sees it.  Detection calls
// it on the worker thread and the page's controls belong to the UI thread,
// so every change is posted there and shown in the order it came.  Any
// thread.
#include <functional>
#include <utility>

#include "device/DeviceIndicator.h"

class HomeIndicator final : public DeviceIndicator {
 public:
  // Hands work to the UI thread; the two shows run there.
  using Post = std::function<void(std::function<void()>)>;

  HomeIndicator(Post post, std::function<void()> showReset, std::function<void(int, int)> showState)
      : m_post(std::move(post)), m_showReset(std::move(showReset)), m_showState(std::move(showState)) {}

  void ResetAllState() override { m_post(m_showReset); }
  void SetDeviceState(int deviceType, int state) override {
    m_post([show = m_showState, deviceType, state] { show(deviceType, state); });
  }

 private:
  Post m_post;
  std::function<void()> m_showReset;
  std::function<void(int, int)> m_showState;
};
