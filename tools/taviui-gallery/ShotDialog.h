#pragma once
// The base of the gallery's windows: a dialog that fills itself in InitUI
// and, given a screenshot path, writes what the window shows after its
// first paint and closes.  Without a path, the first paint calls
// OnFirstPaint instead.
// Thread-safety: UI thread only.
#include <string>

#include "toolkit/core/MDialog.h"

namespace gallery {

class ShotDialog : public MDialog {
 public:
  explicit ShotDialog(std::string screenshot) : m_screenshot(std::move(screenshot)) {}

  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;
  // 0, or 1 when the screenshot could not be written.
  int ExitCode() const { return m_exitCode; }

  // Creates the window (width x height, centred), runs it until it closes
  // and returns the exit code (1 when the window failed).
  int Run(const wchar_t* title, int width, int height);

 protected:
  // The first paint without a screenshot to take.
  virtual void OnFirstPaint() {}

 private:
  std::string m_screenshot;
  bool m_painted = false;
  bool m_shown = false;
  int m_exitCode = 0;
};

}  // namespace gallery
