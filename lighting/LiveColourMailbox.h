#pragma once
// Hands the live light's key colours from the worker to the UI thread, which
// shows them on the keyboard picture.  Only the latest colours matter: a
// delivery replaces colours not yet taken, and the message that tells the
// UI thread is posted once until the colours are taken, so a busy UI thread
// never finds a queue of stale frames.
//
// Thread rules: Deliver on the worker, Take on the UI thread.
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/KeyColour.h"
#include "platform/MessageTarget.h"

class LiveColourMailbox {
 public:
  // `target` (may be null: nothing is posted) receives `message` with
  // wParam and lParam 0.
  LiveColourMailbox(platform::MessageTarget* target, std::uint32_t message);

  void Deliver(std::vector<KeyColour> colours);
  // Deliver without an allocation a frame: the colours are swapped in, and
  // `colours` comes back empty with the storage of earlier colours, ready
  // to be filled for the next frame.
  void DeliverReusing(std::vector<KeyColour>& colours);
  // The latest colours delivered since the last call; empty when none.
  std::vector<KeyColour> Take();
  // Take without an allocation a frame: the latest colours are swapped
  // into `colours`, whose storage the mailbox keeps for a later delivery.
  // False, with `colours` empty, when none came since the last call.
  bool TakeInto(std::vector<KeyColour>& colours);
  int Posted() const;

 private:
  platform::MessageTarget* m_target;
  std::uint32_t m_message;
  mutable std::mutex m_lock;
  std::vector<KeyColour> m_colours;
  bool m_waiting = false;  // a message is on its way
  int m_posted = 0;
};
