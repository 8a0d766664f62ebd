// The settings file as the window finds it at start: held by another
// program, damaged.  The window says so in a box (answered with Enter),
// shows what it can read, and takes the file back once it is free.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "HeldDatabase.h"
#include "MainWindowFixture.h"
#include "app/CUIMessageBox.h"
#include "model/VirtualKeys.h"
#include "store/SettingsStore.h"

namespace {

class StoreAtStartTest : public MainWindowTest {
 protected:
  // Starts the window once so that the settings file exists with its
  // default profiles (counted in `profiles`), closes it again and returns
  // the file's path.
  std::string MakeStoreFile(int* profiles = nullptr) {
    Start();
    const std::string path = SettingsStore::Instance().Path();
    if (profiles) *profiles = StoredProfiles();
    m_dialog->CloseAndDestroy();
    PumpUntilIdle();
    m_dialog.reset();
    // The store is the process's: the next window must open the file anew.
    SettingsStore::Instance().Close();
    return path;
  }

  // Starts the window and answers the box it shows with Enter; the box's
  // message, or empty when none came.
  std::wstring StartAndReadTheBox() {
    auto said = std::make_shared<std::wstring>();
    Steps()
        .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle)
        .Then([said] { *said = CUIMessageBox::ShownMessage(); })
        .Key(VirtualKey::Return);
    Start();
    EXPECT_TRUE(PumpUntil([&] { return !said->empty(); }, 10000));
    EXPECT_TRUE(PumpUntil([] { return platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); }));
    return *said;
  }

  static int StoredProfiles() {
    std::vector<Profile> profiles;
    return SettingsStore::Instance().DbListProfiles(profiles);
  }

  // The language text `id` with its "%s" standing for anything: the
  // message starts with what comes before and ends with what comes after.
  static void ExpectText(const std::wstring& said, int id, const std::string& filledWith) {
    const std::wstring text = Text(id);
    const size_t at = text.find(L"%s");
    ASSERT_NE(at, std::wstring::npos);
    EXPECT_EQ(said.substr(0, at), text.substr(0, at)) << platform::ToUtf8(said);
    EXPECT_TRUE(said.size() >= text.size() - 2 && said.substr(said.size() - (text.size() - at - 2)) == text.substr(at + 2))
        << platform::ToUtf8(said);
    EXPECT_NE(said.find(platform::FromUtf8(filledWith)), std::wstring::npos) << platform::ToUtf8(said);
  }
};

TEST_F(StoreAtStartTest, AHeldFileIsSaidShownAndTakenBackWhenFree) {
  int profiles = 0;
  const std::string path = MakeStoreFile(&profiles);
  ASSERT_GT(profiles, 0);
  HeldDatabase other(path);
  ASSERT_TRUE(other.Held());

  const std::wstring said = StartAndReadTheBox();
  ExpectText(said, 910, path);
  EXPECT_EQ(SettingsStore::Instance().Condition().trouble, StoreTrouble::InUse);
  EXPECT_FALSE(SettingsStore::Instance().IsWritable());
  // What the file holds is shown all the same.
  EXPECT_EQ(StoredProfiles(), profiles);

  // Once the other program lets go the window writes again, without a
  // new start.
  other.Release();
  EXPECT_TRUE(PumpUntil([] { return SettingsStore::Instance().IsWritable(); }, 10000));
  EXPECT_EQ(SettingsStore::Instance().Condition().trouble, StoreTrouble::None);
  EXPECT_GT(SettingsStore::Instance().DbAddProfile({0, L"After", L"", 0, 0}), 0);
}

TEST_F(StoreAtStartTest, ADamagedFileIsNamedWhereItWasKept) {
  const std::string path = MakeStoreFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 200; ++i) out << "this is not a database, it is text written over it. ";
  }
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");

  const std::wstring said = StartAndReadTheBox();
  const StoreCondition condition = SettingsStore::Instance().Condition();
  ASSERT_EQ(condition.trouble, StoreTrouble::MovedAside);
  ExpectText(said, 913, condition.keptAs);
  EXPECT_TRUE(std::filesystem::exists(condition.keptAs));
  // The fresh file has the default profiles again and takes changes.
  EXPECT_TRUE(PumpUntil([] { return StoredProfiles() > 0; }));
  EXPECT_TRUE(SettingsStore::Instance().IsWritable());
}

// A file of a newer version is shown but never written; a folder in the
// file's place leaves the window running without stored settings.  Each
// says which, and what to do, in a box answered with Enter.
TEST_F(StoreAtStartTest, AFileThatCannotBeUsedAsItIsIsSaidAndLeftAlone) {
  struct Case {
    const char* name;
    void (*spoil)(const std::string& path);
    int text;
    StoreTrouble trouble;
    bool readable;
  };
  const Case cases[] = {
      {"newer version",
       [](const std::string& path) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       },
       914, StoreTrouble::Newer, true},
      {"folder in its place",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::remove(path + "-wal");
         std::filesystem::remove(path + "-shm");
         std::filesystem::create_directory(path);
       },
       912, StoreTrouble::CannotOpen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int profiles = 0;
    const std::string path = MakeStoreFile(&profiles);
    ASSERT_GT(profiles, 0);
    c.spoil(path);
    const auto before = std::filesystem::last_write_time(path);

    const std::wstring said = StartAndReadTheBox();
    ExpectText(said, c.text, path);
    EXPECT_EQ(SettingsStore::Instance().Condition().trouble, c.trouble);
    EXPECT_FALSE(SettingsStore::Instance().IsWritable());
    if (c.readable) {
      EXPECT_EQ(StoredProfiles(), profiles);
    }
    // A change is refused rather than written into what was left alone.
    EXPECT_EQ(SettingsStore::Instance().DbAddProfile({0, L"Refused", L"", 0, 0}), 0);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);

    m_dialog->CloseAndDestroy();
    PumpUntilIdle();
    m_dialog.reset();
    SettingsStore::Instance().Close();
    std::filesystem::remove_all(path);
  }
}

}  // namespace
