#pragma once
// The macro page's recorder as one piece: the display's key capture (the
// keyboard grab) and the recorder that turns its keys into events, started
// and stopped together, so that the grab never outlives a recording.  The
// capture posts its keys to the main window as `message`; the window hands
// each such message to OnCaptureMessage.  The key field's one-key capture
// uses a shared capture (no grab) the same way.
//
// UI thread only.
#include <cstdint>
#include <memory>

#include "macros/MacroRecorder.h"
#include "platform/KeyCapture.h"
#include "store/RuleResult.h"

namespace platform {
class KeyNameSource;
}

class MacroRecording {
 public:
  // `window` receives the capture's messages and holds the grab; it must
  // outlive this object.
  MacroRecording(platform::MessageTarget& window, uint32_t message, platform::WindowHandle grabWindow,
                 const platform::KeyNameSource& names, MacroRecorder::Clock clock = {});
  ~MacroRecording();
  MacroRecording(const MacroRecording&) = delete;
  MacroRecording& operator=(const MacroRecording&) = delete;

  // Refused with kMacroFullText / kMacroFullTitle when the macro already
  // holds `maximum` events that count; the grab is in place on success.
  RuleResult Start(int storedContentEvents, int maximum, int delayMode, int fixedDelay);
  // Ends the recording (or the key capture) and releases the grab.
  void Stop();
  bool IsRecording() const { return m_recorder.State() == RecorderState::Recording; }
  RecorderState State() const { return m_recorder.State(); }
  // Whether keys are kept from other programs now.
  bool IsExclusive() const { return m_capture && m_capture->IsExclusive(); }
  int EventCount() const { return m_recorder.EventCount(); }

  enum class Outcome {
    Continue,  // still recording (or capturing for the key field)
    Full,      // the last event filled the macro: stopped, show kMacroFullText
    Lost,      // the grab was taken away (focus moved, window hidden): stopped
    Finished,  // Pause ended the recording (it is not recorded): stopped
    Captured,  // the key field's key is in CapturedKey()
  };
  // One message `message` from the capture.  After Full and Lost the
  // recording has already ended and the grab is released; the caller saves
  // the events and restores the page.
  Outcome OnCaptureMessage(uintptr_t wParam, intptr_t lParam, RecordedEventSink& sink);

  // The key field: keys are named while the field is being edited.
  bool BeginKeyCapture();
  void EndKeyCapture();
  const NamedKey& CapturedKey() const { return m_recorder.CapturedKey(); }

 private:
  platform::MessageTarget& m_window;
  uint32_t m_message;
  platform::WindowHandle m_grabWindow;
  const platform::KeyNameSource& m_names;
  MacroRecorder m_recorder;
  std::unique_ptr<platform::KeyCapture> m_capture;
};
