#pragma once
// The command protocol (device types up to 200): output reports with the
// command in byte 1, colour frames on the stream interface, one feature
// report for the colour scheme.  Worker thread.
#include <vector>

#include "device/MacroEncoding.h"
#include "device/ProtocolContext.h"
#include "model/ProtocolInputs.h"
#include "device/ReportTransport.h"

class CommandProtocol {
 public:
  explicit CommandProtocol(const ProtocolContext& context) : m_context(context) {}

  // Sends the macros and shortcuts of the profile that the keyboard does not
  // already hold and rebuilds the macro slot map; false when a macro chunk
  // could not be written (the rest is then not sent).  Sets `sentAny` when
  // a report went out.
  bool WriteMacros(const ProtocolInputs& inputs, bool* sentAny = nullptr);
  void WriteKeyAssignments(const ProtocolInputs& inputs);
  // The light mode (0x88) when one is to be selected, then always its
  // parameters (0x89) unless the keyboard holds them already: a mode is
  // never left with parameters other than the stored ones.
  void WriteLighting(const ProtocolInputs& inputs);
  void WriteKeyLights(const ProtocolInputs& inputs);
  void ResetDevice(const ProtocolInputs& inputs);
  void SelectColourScheme(const ProtocolInputs& inputs, int scheme);
  void StreamFrame(const ProtocolInputs& inputs, const std::vector<KeyColour>& colours);

 private:
  // One macro or shortcut with what its slot then holds.
  struct SlotContent;
  bool SendMacro(int slot, const std::vector<std::uint8_t>& buffer, int total);
  void SendShortcut(int slot, HidReport report);
  void SendKeyMap(const std::vector<KeyAssignment>& assignments);

  ProtocolContext m_context;
};
