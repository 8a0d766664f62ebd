#pragma once
// Where the report protocol reads the settings it sends.  The program reads
// them from the settings store (store/StoreProtocolSource.h); the protocol
// itself knows no store.  Called on the protocol's thread.
#include "model/ProtocolInputs.h"

namespace StoredPart {
constexpr int KeyAssignments = 0x1;  // the assignments and the macros they play
constexpr int Light = 0x2;           // the row of the light mode
constexpr int KeyLights = 0x4;       // the colours of a colour scheme
}  // namespace StoredPart

class ProtocolSource {
 public:
  virtual ~ProtocolSource() = default;
  // Reads the `parts` (StoredPart bits) that an operation for `inputs`
  // sends; `scheme` (0-2) names the colour scheme of KeyLights.
  virtual ProtocolSnapshot Read(const ProtocolInputs& inputs, int parts, int scheme) = 0;
};
