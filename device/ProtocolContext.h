#pragma once
// What every protocol family works with: the transfers, the pacer, the
// protocol's state and the slot maps of the current layout (the settings
// they send come in their inputs).  Non-owning; the ReportProtocol that
// makes it outlives every use.
class ReportTransport;
class ProtocolPacer;
class KeyboardLayout;
class LastTransferTime;
struct ProtocolState;

struct ProtocolContext {
  ReportTransport& transport;
  ProtocolPacer& pacer;
  ProtocolState& state;
  const KeyboardLayout& layout;
  const LastTransferTime& lastTransfer;
};
