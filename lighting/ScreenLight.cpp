#include "lighting/ScreenLight.h"

#include <algorithm>


ScreenLight::ScreenLight(CaptureOpener opener, CastOpener castOpener)
    : m_opener(std::move(opener)), m_castOpener(std::move(castOpener)) {
  if (!m_opener) m_opener = [] { return platform::ScreenCapture::Open(); };
  if (!m_castOpener) {
    m_castOpener = [](const std::function<bool()>& giveUp, platform::PortalCaptureResult& result) {
      platform::PortalCaptureOptions options;
      options.giveUp = giveUp;
      return platform::OpenPortalScreenCapture(options, result);
    };
  }
}

ScreenLight::~ScreenLight() { Stop(); }

void ScreenLight::Start(int columns, int rows) {
  if (columns < 1 || rows < 1) return;
  m_columns = std::min(columns, kColumnLimit);
  m_rows = std::min(rows, kRowsPerColumn);
  std::scoped_lock lock(m_wakeLock);
  if (m_thread.joinable()) return;
  m_running = true;
  m_state = ScreenLightState::Waiting;
  m_thread = std::thread([this] { Run(); });
}

void ScreenLight::Stop() {
  {
    std::scoped_lock lock(m_wakeLock);
    m_running = false;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void ScreenLight::SetEnabled(bool enabled) {
  {
    std::scoped_lock lock(m_wakeLock);
    // Enabled anew, the light may ask the desktop again.
    if (enabled && !m_enabled) {
      m_stoodDown = false;
      ++m_enabledTimes;
    }
    m_enabled = enabled;
  }
  m_wake.notify_all();
}

void ScreenLight::RequestCapture() {
  {
    std::scoped_lock lock(m_wakeLock);
    m_requested = true;
  }
  m_wake.notify_all();
}

std::uint32_t ScreenLight::CellColour(int column, int row) const {
  if (column < 0 || column >= kColumnLimit || row < 0 || row >= kRowsPerColumn) return 0;
  return m_cells[static_cast<std::size_t>(column * kRowsPerColumn + row)].load(std::memory_order_relaxed);
}

bool ScreenLight::CaptureWith(platform::ScreenCapture& capture) {
  platform::ScreenPixels pixels;
  if (!capture.Capture(pixels)) {
    m_state = ScreenLightState::Uncapturable;
    return false;
  }
  CellPicture picture;
  ReduceScreen(pixels, picture);
  // XWayland's root window reads as black whatever the desktop shows.
  if (capture.IsXWayland() && std::all_of(picture.begin(), picture.end(), [](std::uint32_t c) { return c == 0; })) {
    m_state = ScreenLightState::Uncapturable;
    return false;
  }
  // Cells past the 18 x 6 picture keep the last colour read, in the order
  // the picture is read: column by column.
  std::uint32_t last = 0;
  const int columns = m_columns.load(), rows = m_rows.load();
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      if (x < kCellPictureColumns && y < kCellPictureRows) {
        last = picture[static_cast<std::size_t>(x * kCellPictureRows + y)];
      }
      m_cells[static_cast<std::size_t>(x * kRowsPerColumn + y)].store(last, std::memory_order_relaxed);
    }
  }
  m_state = ScreenLightState::Capturing;
  ++m_captures;
  return true;
}

void ScreenLight::CaptureCast(std::unique_lock<std::mutex>& lock, std::unique_ptr<platform::ScreenCapture>& cast) {
  if (m_stoodDown) return;
  const int enabledTimes = m_enabledTimes;
  ScreenLightState ended = ScreenLightState::NotStarted;
  lock.unlock();
  if (!cast) {
    m_state = ScreenLightState::Asking;
    platform::PortalCaptureResult result = platform::PortalCaptureResult::Unavailable;
    cast = m_castOpener([this] { return !m_enabled.load() || !m_running.load(); }, result);
    if (!cast) {
      if (result == platform::PortalCaptureResult::Refused) {
        ended = ScreenLightState::Refused;
      } else if (result == platform::PortalCaptureResult::GivenUp) {
        m_state = ScreenLightState::Waiting;
      } else {
        // Said once, so that the page can tell the user at once.
        ended = ScreenLightState::Uncapturable;
      }
    }
  }
  if (cast && !CaptureWith(*cast) && cast->Ended()) {
    // Closing it ends the desktop's session.
    cast.reset();
    ended = ScreenLightState::Lost;
  }
  lock.lock();
  // Neither a refusal nor a cast that could not be opened is asked again
  // each tick: only after the light has been enabled anew.
  // An answer that comes after the light was disabled and enabled again
  // belongs to the old question.
  if (enabledTimes != m_enabledTimes) return;
  if (!cast && m_state != ScreenLightState::Waiting) m_stoodDown = true;
  if (ended != ScreenLightState::NotStarted) {
    m_state = ended;
    if (m_ended) {
      lock.unlock();
      m_ended(ended);
      lock.lock();
    }
  }
}

void ScreenLight::Run() {
  std::unique_ptr<platform::ScreenCapture> capture = m_opener();
  if (!capture) m_state = ScreenLightState::NoScreen;
  // XWayland's root window shows nothing of the desktop.
  const bool cast = platform::WaylandSession() || (capture && capture->IsXWayland());
  std::unique_ptr<platform::ScreenCapture> screenCast;
  std::unique_lock lock(m_wakeLock);
  while (m_running) {
    // Every change of these is notified: no need to look in between.
    m_wake.wait(lock, [&] {
      return !m_running || (m_enabled && m_requested) || (!m_enabled && screenCast);
    });
    if (!m_running) break;
    if (!m_enabled) {
      if (screenCast) {
        lock.unlock();
        screenCast.reset();
        lock.lock();
        m_state = ScreenLightState::Waiting;
      }
      continue;
    }
    if (!m_requested) continue;
    m_requested = false;
    if (cast) {
      CaptureCast(lock, screenCast);
      continue;
    }
    if (!capture) continue;
    lock.unlock();
    CaptureWith(*capture);
    lock.lock();
  }
  lock.unlock();
  screenCast.reset();
}
