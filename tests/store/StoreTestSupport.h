#pragma once
// Helpers for the store's tests: a temporary user data folder (with its db
// folder) that is removed afterwards, and raw queries on a store.
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"

class SettingsStore;

// A user data folder for one test: a temporary folder with the db folder
// the store keeps its files in.
class StoreFolder : public TempFolder {
 public:
  StoreFolder() : TempFolder("kestrel-store-test") { MakeFolder("db"); }
  // The database file of keyboard "Kestrel K87" in this folder.
  std::string DatabaseFile() const { return Folder() + "db/Kestrel K87_data_v1.db"; }
};

inline const std::wstring kKeyboard = L"Kestrel K87";

// Every row of a query, each column as text ("NULL" for null).
std::vector<std::vector<std::string>> Rows(SettingsStore& store, const std::string& sql);
// The first column of the first row, or "" when there is none.
std::string Scalar(SettingsStore& store, const std::string& sql);
// The names of the files in a folder.
std::vector<std::string> FilesIn(const std::string& folder);
