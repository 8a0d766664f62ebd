#pragma once
// What one write operation of the report protocol did on the wire: how many
// transfers it made and how many of them the keyboard did not take.  The
// keyboard never answers a write, so a transfer that went through is the
// most the program can know; a failed one means the change did not reach
// the keyboard (the stored settings are unaffected).
struct WriteResult {
  int transfers = 0;  // every report, payload and query attempted
  int failed = 0;     // of those, the ones that did not go through
  int refused = 0;    // macros left out because the keyboard cannot take them

  // True when every transfer went through, also when the operation had
  // nothing to send.
  bool Sent() const { return failed == 0 && refused == 0; }

  WriteResult& operator+=(const WriteResult& other) {
    transfers += other.transfers;
    failed += other.failed;
    refused += other.refused;
    return *this;
  }
};
