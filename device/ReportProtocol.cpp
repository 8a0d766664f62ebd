#include "device/ReportProtocol.h"

#include "device/CommandProtocol.h"
#include "device/CountingTransport.h"
#include "device/FeatureProtocol.h"
#include "device/ProtocolFamily.h"
#include "device/SignatureProtocol.h"

ReportProtocol::ReportProtocol(ProtocolSource& source, ReportTransport& transport, ProtocolPacer& pacer)
    : m_source(source), m_transport(transport), m_pacer(pacer) {}

ProtocolInputs ReportProtocol::WithStored(const ProtocolInputs& inputs, int parts) {
  ProtocolInputs withStored = inputs;
  withStored.stored = m_source.Read(inputs, parts, m_state.ColourScheme);
  return withStored;
}

void ReportProtocol::CheckConnection() {
  const std::uint64_t connection = m_transport.Connection();
  if (m_state.WrittenElsewhere.exchange(false) || m_state.held.connection != connection) {
    m_state.held.Forget();
    m_state.held.connection = connection;
    m_lastFrame.clear();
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
  return ProtocolContext{transport, m_pacer, m_state, layout, m_lastTransfer};
}

WriteResult ReportProtocol::WriteKeyAssignments(const ProtocolInputs& request, const KeyboardLayout& layout) {
  const ProtocolInputs inputs = WithStored(request, StoredPart::KeyAssignments);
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

WriteResult ReportProtocol::WriteLighting(const ProtocolInputs& request, const KeyboardLayout& layout) {
  const ProtocolInputs inputs = WithStored(request, StoredPart::Light);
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

WriteResult ReportProtocol::WriteKeyLights(const ProtocolInputs& request, const KeyboardLayout& layout) {
  const ProtocolInputs inputs = WithStored(request, StoredPart::KeyLights);
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  if (TraitsOfDeviceType(inputs.deviceType).writesKeyLights) {
    CommandProtocol(Context(layout, counted)).WriteKeyLights(inputs);
  }
  return Finish(counted);
}

WriteResult ReportProtocol::ResetDevice(const ProtocolInputs& request, const KeyboardLayout& layout,
                                        const std::function<void()>& reloadPages) {
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  const auto reload = [&] {
    if (reloadPages) reloadPages();
  };
  switch (FamilyOfDeviceType(request.deviceType)) {
    case ProtocolFamily::Command:
      // The key map written here is the one of the reloaded pages.
      reload();
      CommandProtocol(Context(layout, counted)).ResetDevice(WithStored(request, StoredPart::KeyAssignments));
      break;
    case ProtocolFamily::Feature:
      FeatureProtocol(Context(layout, counted)).ResetDevice(request);
      reload();
      break;
    case ProtocolFamily::Signature:
      SignatureProtocol(Context(layout, counted)).ResetDevice(request);
      reload();
      break;
    case ProtocolFamily::None:
      break;
  }
  return Finish(counted);
}

WriteResult ReportProtocol::SyncKeySlots(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                         std::vector<KeyAssignment>& unassigned) {
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  if (TraitsOfDeviceType(inputs.deviceType).ownsKeySlots) {
    FeatureProtocol(Context(layout, counted)).SyncKeySlots(WithStored(inputs, StoredPart::KeyAssignments), unassigned);
  }
  return Finish(counted);
}

void ReportProtocol::TakeRequest(const DeviceRequest& request) {
  switch (request.task) {
    case DeviceTask::WriteLighting:
      if (request.newLightMode) m_state.LightModeSent = false;
      break;
    case DeviceTask::StartLightStream:
      m_state.StreamStartPending = true;
      break;
    case DeviceTask::SelectColourScheme:
      m_state.ColourScheme = request.colourScheme;
      break;
    default:
      break;
  }
}

WriteResult ReportProtocol::SelectColourScheme(const ProtocolInputs& request, const KeyboardLayout& layout,
                                               int scheme) {
  const ProtocolInputs inputs = WithStored(request, StoredPart::Light);
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  m_state.ColourScheme = scheme;
  // The keyboard's light mode is no longer the one last written.
  m_state.held.light.reset();
  if (TraitsOfDeviceType(inputs.deviceType).selectsColourScheme) {
    CommandProtocol(Context(layout, counted)).SelectColourScheme(inputs, scheme);
  }
  return Finish(counted);
}

WriteResult ReportProtocol::StreamFrame(const ProtocolInputs& inputs, const KeyboardLayout& layout,
                                        const std::vector<KeyColour>& colours) {
  CheckConnection();
  CountingTransport counted(m_transport, m_lastTransfer);
  if (TraitsOfDeviceType(inputs.deviceType).streamsLiveColours) {
    CommandProtocol(Context(layout, counted)).StreamFrame(inputs, colours);
    // The storage is reused: a frame costs no allocation.
    m_lastFrame.assign(colours.begin(), colours.end());
  }
  return Finish(counted);
}
