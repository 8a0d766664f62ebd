#pragma once
// The settings store as the report protocol's source: what an operation
// sends, read in one go.  Light rows are shared by all profiles and kept
// with profile 1.  Called on the protocol's thread; the store serialises
// its own access.
#include "model/ProtocolSource.h"

class SettingsStore;

class StoreProtocolSource final : public ProtocolSource {
 public:
  explicit StoreProtocolSource(SettingsStore& store) : m_store(store) {}

  ProtocolSnapshot Read(const ProtocolInputs& inputs, int parts, int scheme) override;

 private:
  SettingsStore& m_store;
};
