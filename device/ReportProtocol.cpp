#include "device/ReportProtocol.h"

#include "device/CommandProtocol.h"
#include "device/CountingTransport.h"
#include "device/FeatureProtocol.h"
#include "device/ProtocolFamily.h"
#include "device/SignatureProtocol.h"

ReportProtocol::ReportProtocol(SettingsStore& store, ReportTransport& transport, ProtocolPacer& pacer)
    : m_store(store), m_transport(transport), m_pacer(pacer) {}

void ReportProtocol::CheckConnection() {
  const std::uint64_t connection = m_transport.Connection();
  if (m_state.WrittenElsewhere.exchange(false) || m_state.held.connection != connection) {
    m_state.held.Forget();
    m_state.held.connection = connection;
  }
}

WriteResult ReportProtocol::Finish(const CountingTransport& counted) {
  WriteResult result = counted.Result();
  // A transfer that failed may have left anything behind on the keyboard.
  if (result.failed > 0) m_state.held.Forget();
  result.refused = m_state.refusedMacros;
  m_state.refusedMacros = 0;
  return result;
}

ProtocolContext ReportProtocol::Context(const KeyboardLayout& layout, ReportTransport& transport) {
  return ProtocolContext{m_store, transport, m_pacer, m_state, layout, m_lastTransfer};
}

WriteResult ReportProtocol::WriteKeyAssignments(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CheckConnection();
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
  return Finish(counted);
}

WriteResult ReportProtocol::WriteLighting(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CheckConnection();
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
  return Finish(counted);
}

WriteResult ReportProtocol::WriteKeyLights(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  if (TraitsOfDeviceType(inputs.deviceType).writesKeyLights) {
    CommandProtocol(Context(layout, counted)).WriteKeyLights(inputs);
  }
  return Finish(counted);
}

WriteResult ReportProtocol::ResetDevice(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                        const std::function<void()>& reloadPages) {
  CheckConnection();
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
  return Finish(counted);
}

WriteResult ReportProtocol::SyncKeySlots(const ProtocolInputs& inputs, const KeyboardLayout& layout) {
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  if (TraitsOfDeviceType(inputs.deviceType).ownsKeySlots) {
    FeatureProtocol(Context(layout, counted)).SyncKeySlots(inputs);
  }
  return Finish(counted);
}

WriteResult ReportProtocol::SelectColourScheme(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                               int scheme) {
  CountingTransport counted(m_transport, m_lastTransfer);
  m_state.ColourScheme = scheme;
  m_state.LightChangedElsewhere = true;
  if (TraitsOfDeviceType(inputs.deviceType).selectsColourScheme) {
    CommandProtocol(Context(layout, counted)).SelectColourScheme(inputs, scheme);
  }
  // The UI thread may not touch the holdings; the flag above has the
  // worker forget the light it last wrote.
  return counted.Result();
}

WriteResult ReportProtocol::StreamFrame(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                        const std::vector<KeyColour>& colours) {
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  if (TraitsOfDeviceType(inputs.deviceType).streamsLiveColours) {
    CommandProtocol(Context(layout, counted)).StreamFrame(inputs, colours);
  }
  return Finish(counted);
}
