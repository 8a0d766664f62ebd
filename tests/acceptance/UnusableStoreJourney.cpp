// A user whose settings file cannot be used (a folder in its place, a pipe,
// a file of a later version, a file another program holds, a read-only
// disk, a full disk) still has a window that ends cleanly when asked to:
// kestrelctl quit ends it with exit code 0, never with a crash.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "AcceptanceTest.h"
#include "HeldDatabase.h"

namespace fs = std::filesystem;

namespace {

// A disk's own mounts are made in a mount namespace of the program's own,
// so that nothing of the test's machine changes.
constexpr const char* kUnshare = "/usr/bin/unshare";

}  // namespace

class UnusableStoreJourney : public AcceptanceTest {
 protected:
  std::string Folder() const { return Path("home/.local/share/Kestrel Files/db"); }
  std::string StoreFile() const { return Folder() + "/Kestrel K87_data_v1.db"; }

  // Starts the window once so that the store exists, and asks it to end.
  void MakeStore() {
    ASSERT_TRUE(StartProgram());
    ExpectQuitEndsItCleanly("a usable store");
    ASSERT_TRUE(fs::exists(StoreFile()));
  }

  // Starts the program through `shell` (run by sh in a mount namespace of
  // its own, with $D the store's folder, ending in exec "$K").
  bool StartInMountNamespace(const std::string& shell) {
    const std::string script = "PATH=/usr/sbin:/usr/bin:/sbin:/bin; D=\"" + Folder() + "\"; K=\"" + KESTREL_PROGRAM + "\"; " + shell;
    if (!m_program.Start(kUnshare, {"-m", "--propagation", "private", "/bin/sh", "-c", script}, ProgramEnvironment(),
                         Path("logs/kestrel.log"))) {
      return false;
    }
    return WaitUntil([this] { return FindWindow(); }, kWaitMs);
  }

  // Runs kestrelctl with `arguments` after `shell` made its mounts in a
  // mount namespace of its own ($D the store's folder); what it printed.
  std::string CtlInMountNamespace(const std::string& shell, const std::vector<std::string>& arguments, int& exitCode) {
    std::string command = "PATH=/usr/sbin:/usr/bin:/sbin:/bin; D=\"" + Folder() + "\"; " + shell + " && exec \"" +
                          KESTRELCTL + "\"";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const std::string log = Path("logs/kestrelctl.out");
    fs::remove(log);
    KestrelProcess ctl;
    exitCode = -1;
    if (!ctl.Start(kUnshare, {"-m", "--propagation", "private", "/bin/sh", "-c", command}, ProgramEnvironment(), log)) {
      return {};
    }
    exitCode = ctl.WaitForExit(kWaitMs).value_or(-1);
    return ReadTextFile(log).value_or("");
  }

  void ExpectQuitEndsItCleanly(const std::string& store) {
    int exitCode = -1;
    RunCtl({"quit"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << store;
    const auto ended = m_program.WaitForExit(kWaitMs);
    ASSERT_TRUE(ended.has_value()) << store << ": the program still runs";
    EXPECT_EQ(*ended, 0) << store << ": " << ReadTextFile(Path("logs/kestrel.log")).value_or("");
  }
};

TEST_F(UnusableStoreJourney, QuitEndsTheWindowCleanlyWhateverTheStore) {
  MakeStore();
  const std::string saved = Path("saved.db");
  fs::copy_file(StoreFile(), saved);
  struct Case {
    const char* store;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a folder", [&] { fs::create_directory(StoreFile()); }},
      {"a pipe", [&] { mkfifo(StoreFile().c_str(), 0600); }},
      {"a later version",
       [&] {
         fs::copy_file(saved, StoreFile());
         sqlite3* db = nullptr;
         sqlite3_open(StoreFile().c_str(), &db);
         sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    c.make();
    ASSERT_TRUE(StartProgram(false)) << c.store;
    ExpectQuitEndsItCleanly(c.store);
  }

  // Held by another program all the while.
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  fs::copy_file(saved, StoreFile());
  {
    HeldDatabase other(StoreFile());
    ASSERT_TRUE(other.Held());
    ASSERT_TRUE(StartProgram(false)) << "held";
    ExpectQuitEndsItCleanly("a store another program holds");
  }

  // On a disk mounted read-only, and on a full one.
  if (getuid() != 0 || !fs::exists(kUnshare)) GTEST_SKIP() << "making a disk read-only or full needs root";
  if (std::system((std::string(kUnshare) + " -m --propagation private true 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "this machine cannot make a private mount namespace (a chroot whose / is no mount point?)";
  }
  ASSERT_TRUE(StartInMountNamespace("mount --bind \"$D\" \"$D\" && mount -o remount,bind,ro \"$D\" && exec \"$K\""));
  ExpectQuitEndsItCleanly("a read-only disk");
  ASSERT_TRUE(StartInMountNamespace("cp \"$D\"/*.db /tmp/kestrel-full-$$.db && mount -t tmpfs -o size=1m tmpfs \"$D\" && "
                                    "mv /tmp/kestrel-full-$$.db \"$D/Kestrel K87_data_v1.db\" && "
                                    "{ dd if=/dev/zero of=\"$D/fill\" bs=4k 2>/dev/null; exec \"$K\"; }"));
  ExpectQuitEndsItCleanly("a full disk");
}

// kestrelctl on a read-only disk still lists what is stored (reading needs
// no write), and a change the store cannot take says why: the file may
// only be read, or the disk is full and wants some room.
TEST_F(UnusableStoreJourney, KestrelctlReadsAReadOnlyStoreAndSaysWhyNoChangeIsStored) {
  MakeStore();
  if (getuid() != 0 || !fs::exists(kUnshare)) GTEST_SKIP() << "making a disk read-only or full needs root";
  if (std::system((std::string(kUnshare) + " -m --propagation private true 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "this machine cannot make a private mount namespace (a chroot whose / is no mount point?)";
  }
  const std::string readOnly = "mount --bind \"$D\" \"$D\" && mount -o remount,bind,ro \"$D\"";
  const std::string full = "cp \"$D\"/*.db /tmp/kestrel-full-$$.db && mount -t tmpfs -o size=1m tmpfs \"$D\" && "
                           "mv /tmp/kestrel-full-$$.db \"$D/Kestrel K87_data_v1.db\" && "
                           "{ dd if=/dev/zero of=\"$D/fill\" bs=4k 2>/dev/null; true; }";
  int code = -1;
  const std::string listed = CtlInMountNamespace(readOnly, {"profiles", "list"}, code);
  EXPECT_EQ(code, 0) << listed;
  EXPECT_NE(listed.find("Profile 3"), std::string::npos) << listed;
  struct Case {
    const char* disk;
    const std::string& mounts;
    const char* reason;
  };
  const Case cases[] = {{"read-only", readOnly, "can only be read"}, {"full", full, "is full"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    for (const std::vector<std::string>& change : std::vector<std::vector<std::string>>{
             {"keys", "set", "A", "F7"}, {"profiles", "select", "2"}}) {
      const std::string said = CtlInMountNamespace(c.mounts, change, code);
      EXPECT_NE(code, 0) << said;
      EXPECT_NE(said.find(c.reason), std::string::npos) << said;
      EXPECT_EQ(said.find("does not exist"), std::string::npos) << said;
    }
  }
}
