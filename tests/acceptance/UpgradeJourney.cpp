// The program is upgraded while it runs (the package manager renames the
// new file over the old one) and the user then ticks "Start at login": the
// login entry starts the program at its path, not the old file that is
// gone.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AcceptanceTest.h"

using namespace screen_map;

namespace {

constexpr ClientPoint kStartAtLogin{110, 214};

std::string ExecLine(const std::string& entry) {
  std::ifstream file(entry);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Exec=", 0) == 0) return line;
  }
  return {};
}

}  // namespace

class UpgradeJourney : public AcceptanceTest {};

TEST_F(UpgradeJourney, StartAtLoginAfterAnUpgradeStartsTheProgramAtItsPath) {
  namespace fs = std::filesystem;
  // An installed copy of the program: its own file, and the data beside it.
  const fs::path installed = Path("app");
  const fs::path program = installed / "kestrel";
  const fs::path built = fs::path(KESTREL_PROGRAM);
  fs::create_directories(installed);
  for (const fs::directory_entry& entry : fs::directory_iterator(built.parent_path())) {
    if (entry.path().filename() != built.filename()) {
      fs::create_symlink(entry.path(), installed / entry.path().filename());
    }
  }
  fs::copy_file(built, program);
  ASSERT_TRUE(m_program.Start(program.string(), {}, ProgramEnvironment(), Path("logs/kestrel.log")));
  ASSERT_TRUE(WaitUntil([&] { return FindWindow() && NearColour(Pixel(ProfileRow(0)), kSelectedRow, 24); },
                        kDetectionMs))
      << "the installed copy did not show its key page";

  // The upgrade: a new file renamed over the running one.
  const fs::path upgrade = installed / "kestrel.new";
  fs::copy_file(built, upgrade);
  fs::rename(upgrade, program);

  Click(kSettingsTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({100, 150, 300, 188}) > 20; }, kWaitMs)) << "no settings page";
  Click(kStartAtLogin);
  const std::string entry = Path("home/.config/autostart/Kestrel.desktop");
  ASSERT_TRUE(WaitUntil([&] { return !ExecLine(entry).empty(); }, kWaitMs)) << "no login entry";
  EXPECT_EQ(ExecLine(entry), "Exec=" + program.string() + " --hidden");
}
