#pragma once
// The report protocol: turns the stored settings into the reports of the
// keyboard's protocol family and sends them with the protocol's pacing.
// One object, owned by the main controller (or the command-line tool); it
// holds the protocol state, reads the settings it sends from its source
// (one snapshot per operation) and everything else from its arguments,
// never from a window.
//
// Thread rules: every operation runs on the worker thread, one at a time;
// what the user-interface thread wants of the protocol state reaches it as
// a queued DeviceRequest (TakeRequest).  Each write operation returns a WriteResult: the
// keyboard does not answer, but every transfer that did not go through is
// counted, so the caller can tell a change that reached the keyboard from
// one that did not (a chunk sequence stops at its first failed transfer).
#include <functional>
#include <vector>

#include "device/DeviceTask.h"
#include "device/MacroEncoding.h"
#include "device/ProtocolContext.h"
#include "model/ProtocolInputs.h"
#include "device/ProtocolPacer.h"
#include "model/ProtocolSource.h"
#include "device/ProtocolState.h"
#include "device/WriteResult.h"

class ReportTransport;
class ProtocolPacer;
class KeyboardLayout;
class CountingTransport;

class ReportProtocol {
 public:
  ReportProtocol(ProtocolSource& source, ReportTransport& transport, ProtocolPacer& pacer);

  ProtocolState& State() { return m_state; }
  const ProtocolState& State() const { return m_state; }

  // Every write sends only what the keyboard does not already hold from
  // this object's earlier writes on the same connection.  A write with a
  // failed transfer, a new connection of the transport or a reset forgets
  // what it holds, so the next write sends everything.
  WriteResult WriteKeyAssignments(const ProtocolInputs& inputs, const KeyboardLayout& layout);
  WriteResult WriteLighting(const ProtocolInputs& inputs, const KeyboardLayout& layout);
  WriteResult WriteKeyLights(const ProtocolInputs& inputs, const KeyboardLayout& layout);
  // `reloadPages` reloads the macro, key and light pages from the store that
  // was just reset; it runs where each family expects it.
  WriteResult ResetDevice(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                          const std::function<void()>& reloadPages);
  // The feature family's keyboard tells which keys own its macro slots; a
  // stored assignment of a key that owns none comes back in `unassigned`,
  // made unassigned, for the caller to store.
  WriteResult SyncKeySlots(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                           std::vector<KeyAssignment>& unassigned);
  // Takes what a queued task asks of the protocol state (a new light mode,
  // a stream start, the colour scheme).  The worker calls it when it takes
  // the task, also when the keyboard is away and nothing is written.
  void TakeRequest(const DeviceRequest& request);
  // Selects colour scheme `scheme` (0-2) where the family has a report for
  // it; the other families carry it in their next light command.
  WriteResult SelectColourScheme(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                 int scheme);
  // `colours` are the keyboard picture's current colours.
  WriteResult StreamFrame(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                          const std::vector<KeyColour>& colours);
  // The colours of the last frame streamed on this connection, whoever
  // painted them; empty when none was.  A streamed frame stays on the keys
  // until another comes, so a light that must go dark sends a dark one.
  const std::vector<KeyColour>& LastStreamedFrame() const { return m_lastFrame; }

 private:
  ProtocolContext Context(const KeyboardLayout& layout, ReportTransport& transport);
  // `inputs` with the `parts` (StoredPart bits) an operation sends.
  ProtocolInputs WithStored(const ProtocolInputs& inputs, int parts);
  // Before a write: forgets the holdings of an earlier connection.
  void CheckConnection();
  // After a write: forgets everything when a transfer failed, and takes the
  // count of refused macros.
  WriteResult Finish(const CountingTransport& counted);

  ProtocolSource& m_source;
  ReportTransport& m_transport;
  ProtocolPacer& m_pacer;
  ProtocolState m_state;
  std::vector<KeyColour> m_lastFrame;
  LastTransferTime m_lastTransfer;
};
