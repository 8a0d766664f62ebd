#pragma once
// The store's note of what it holds that the keyboard has not confirmed:
// one row of t_pending_write per kind of write (the DeviceTask code of the
// write that carries it) with a count that grows with every change.
//
// Attach gives the connection triggers (TEMP: they live with this
// connection only and leave the file's schema alone) that raise the count
// inside the statement that changes the rows, so the note is committed in
// the same transaction as the change itself: a program that dies after
// the commit and before its write still finds the note at its next start.
// Another program's connection (kestrelctl writes the keyboard itself) sets
// no notes.
//
// The triggers leave out what only fills a fresh store (profiles, light
// rows and colours made for the first time): the keyboard was never
// promised those.
//
// Thread rules: any thread; every call runs through the store's own lock.
#include <cstdint>
#include <vector>

class SettingsStore;

namespace PendingWriteRecord {

// Creates the table when the file has none, and the triggers of this
// connection; again after the connection was opened anew.  False when the
// store is not open or refused a statement.
bool Attach(SettingsStore& store);

// The kinds the store holds notes for, in ascending order.
std::vector<int> Kinds(SettingsStore& store);

// The count of `kind` now (0: no note); taken before a write reads the
// store, so that a change made while it was on its way keeps the note.
std::int64_t Mark(SettingsStore& store, int kind);

// Notes `kind` as owed without a change of the store: the keyboard shows
// something other than what is stored (the session's away light), so a
// program that dies now sends the stored one at its next start.
bool Raise(SettingsStore& store, int kind);

// The keyboard took everything of `kind` up to `mark`: the note goes
// unless a change came after.
bool Clear(SettingsStore& store, int kind, std::int64_t mark);

}  // namespace PendingWriteRecord
