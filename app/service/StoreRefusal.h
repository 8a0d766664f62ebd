#pragma once
// Why the settings store did not take a change, in the words the user is
// told: a store that could not be opened at all, one that may only be
// read, a full disk, or (when nothing more is known) that the database
// refused it.  Thread rules: as SettingsStore.
#include "app/service/ServiceResult.h"
#include "app/service/ServiceTexts.h"

class SettingsStore;

// Whether the disk that holds the store's file has no room left for a
// write (SQLite says "disk I/O error" for it as often as "disk is full").
bool StoreDiskFull(const SettingsStore& store);
// The refusal after a change `store` did not take.
ServiceResult StoreRefusal(const SettingsStore& store, const ServiceTexts& texts);
// A refusal before anything is tried, when the store cannot take a
// change at all (not open, or read-only); Done when it may.
ServiceResult StoreWritable(const SettingsStore& store, const ServiceTexts& texts);
