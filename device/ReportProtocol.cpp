#include "device/ReportProtocol.h"

#include "device/CommandProtocol.h"
#include "device/CountingTransport.h"
#include "device/FeatureProtocol.h"
#include "device/SignatureProtocol.h"

ReportProtocol::ReportProtocol(SettingsStore& store, ReportTransport& transport, ProtocolPacer& pacer)
    : m_store(store), m_transport(transport), m_pacer(pacer) {}

ProtocolContext ReportProtocol::Context(const KeyboardLayout& layout, ReportTransport& transport) {
  return ProtocolContext{m_store, transport, m_pacer, m_state, layout, m_lastTransfer};
}

WriteResult ReportProtocol::WriteKeyAssignments(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CountingTransport counted(m_transport, m_lastTransfer);
  switch (FamilyOfDeviceType(inputs.deviceType)) {
    case ProtocolFamily::Command:
      CommandProtocol(Context(layout, counted)).WriteKeyAssignments(inputs);
      break;
    case ProtocolFamily::Feature:
      FeatureProtocol(Context(layout, counted)).WriteKeyAssignments(inputs);
      break;
    case ProtocolFamily::Signature:
      SignatureProtocol(Context(layout, counted)).WriteKeyAssignments(inputs);
      break;
    case ProtocolFamily::None:
      break;
  }
  return counted.Result();
}

WriteResult ReportProtocol::WriteLighting(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CountingTransport counted(m_transport, m_lastTransfer);
  switch (FamilyOfDeviceType(inputs.deviceType)) {
    case ProtocolFamily::Command:
      CommandProtocol(Context(layout, counted)).WriteLighting(inputs);
      break;
    case ProtocolFamily::Feature:
      FeatureProtocol(Context(layout, counted)).WriteLighting(inputs);
      break;
    case ProtocolFamily::Signature:
      SignatureProtocol(Context(layout, counted)).WriteLighting(inputs);
      break;
    case ProtocolFamily::None:
      break;
  }
  return counted.Result();
}

WriteResult ReportProtocol::WriteKeyLights(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CountingTransport counted(m_transport, m_lastTransfer);
  if (FamilyOfDeviceType(inputs.deviceType) == ProtocolFamily::Command) {
    CommandProtocol(Context(layout, counted)).WriteKeyLights(inputs);
  }
  return counted.Result();
}

WriteResult ReportProtocol::ResetDevice(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                        const std::function<void()>& reloadPages) {
  CountingTransport counted(m_transport, m_lastTransfer);
  const auto reload = [&] {
    if (reloadPages) reloadPages();
  };
  switch (FamilyOfDeviceType(inputs.deviceType)) {
    case ProtocolFamily::Command:
      // The key map written here is the one of the reloaded pages.
      reload();
      CommandProtocol(Context(layout, counted)).ResetDevice(inputs);
      break;
    case ProtocolFamily::Feature:
      FeatureProtocol(Context(layout, counted)).ResetDevice(inputs);
      reload();
      break;
    case ProtocolFamily::Signature:
      SignatureProtocol(Context(layout, counted)).ResetDevice(inputs);
      reload();
      break;
    case ProtocolFamily::None:
      break;
  }
  return counted.Result();
}

WriteResult ReportProtocol::SyncKeySlots(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CountingTransport counted(m_transport, m_lastTransfer);
  if (FamilyOfDeviceType(inputs.deviceType) == ProtocolFamily::Feature) {
    FeatureProtocol(Context(layout, counted)).SyncKeySlots(inputs);
  }
  return counted.Result();
}

WriteResult ReportProtocol::SelectColourScheme(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                               int scheme) {
  CountingTransport counted(m_transport, m_lastTransfer);
  m_state.ColourScheme = scheme;
  if (FamilyOfDeviceType(inputs.deviceType) == ProtocolFamily::Command) {
    CommandProtocol(Context(layout, counted)).SelectColourScheme(inputs, scheme);
  }
  return counted.Result();
}

WriteResult ReportProtocol::StreamFrame(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                        const std::vector<KeyColour>& colours) {
  CountingTransport counted(m_transport, m_lastTransfer);
  if (FamilyOfDeviceType(inputs.deviceType) == ProtocolFamily::Command) {
    CommandProtocol(Context(layout, counted)).StreamFrame(inputs, colours);
  }
  return counted.Result();
}
