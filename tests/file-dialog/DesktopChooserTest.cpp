// Which chooser a file question goes to: zenity, then kdialog on PATH, and
// what their answers mean.  Stand-in programs on a private PATH play the
// choosers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/common/TempFolder.h"
#include "platform/DesktopFileChooser.h"

namespace {

using platform::DesktopChoice;
using platform::DesktopFileQuestion;

void Script(const TempFolder& folder, const std::string& name, const std::string& body) {
  folder.Write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod((folder.Root() / name).c_str(), 0755);
}

DesktopFileQuestion SaveQuestion() {
  DesktopFileQuestion question;
  question.save = true;
  question.title = L"Export";
  question.filterName = L"Profile (*.xml)";
  question.pattern = L"*.xml";
  question.folder = L"/home/user";
  question.name = L"Gaming.xml";
  return question;
}

TEST(DesktopChooser, ZenityIsPreferredThenKdialogThenNone) {
  TempFolder both, kdeOnly, none;
  Script(both, "zenity", "exit 0");
  Script(both, "kdialog", "exit 0");
  Script(kdeOnly, "kdialog", "exit 0");
  kdeOnly.Write("zenity", "not executable");
  const std::string path = none.Root().string() + ":" + kdeOnly.Root().string();

  const auto zenity = platform::ChooserCommand(SaveQuestion(), both.Root().string());
  EXPECT_EQ(zenity, (std::vector<std::string>{(both.Root() / "zenity").string(), "--file-selection",
                                              "--title=Export", "--filename=/home/user/Gaming.xml",
                                              "--file-filter=Profile (*.xml) | *.xml", "--save",
                                              "--confirm-overwrite"}));
  const auto kdialog = platform::ChooserCommand(SaveQuestion(), path);
  EXPECT_EQ(kdialog, (std::vector<std::string>{(kdeOnly.Root() / "kdialog").string(), "--title", "Export",
                                               "--getsavefilename", "/home/user/Gaming.xml",
                                               "Profile (*.xml) (*.xml)"}));
  EXPECT_TRUE(platform::ChooserCommand(SaveQuestion(), none.Root().string()).empty());
  EXPECT_TRUE(platform::ChooserCommand(SaveQuestion(), "").empty());
}

// PATH set to the stand-ins' folder, and no session bus, so that a
// desktop's portal cannot answer in place of the stand-in.
class PathScope {
 public:
  explicit PathScope(const std::string& value) {
    Keep("PATH", m_path);
    Keep("DBUS_SESSION_BUS_ADDRESS", m_bus);
    Keep("XDG_RUNTIME_DIR", m_runtime);
    ::setenv("PATH", value.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
  }
  ~PathScope() {
    Restore("PATH", m_path);
    Restore("DBUS_SESSION_BUS_ADDRESS", m_bus);
    Restore("XDG_RUNTIME_DIR", m_runtime);
  }

 private:
  using Saved = std::pair<bool, std::string>;
  static void Keep(const char* name, Saved& saved) {
    const char* value = std::getenv(name);
    saved = {value != nullptr, value ? value : ""};
  }
  static void Restore(const char* name, const Saved& saved) {
    if (saved.first) {
      ::setenv(name, saved.second.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  Saved m_path, m_bus, m_runtime;
};

TEST(DesktopChooser, TheChoosersAnswerIsTakenAndTheLoopKeepsTurning) {
  TempFolder bin;
  const struct {
    const char* body;
    DesktopChoice expected;
    std::wstring path;
  } cases[] = {
      {"/bin/sleep 0.2; echo '/home/user/Ünïcode profile.xml'", DesktopChoice::Chosen, L"/home/user/Ünïcode profile.xml"},
      {"exit 1", DesktopChoice::Cancelled, L""},
      {"echo /home/user/half.xml; exit 5", DesktopChoice::Cancelled, L""},
  };
  for (const auto& c : cases) {
    Script(bin, "zenity", c.body);
    PathScope scope(bin.Root().string());
    int waits = 0;
    std::wstring path;
    EXPECT_EQ(platform::AskDesktopForFile(SaveQuestion(), path, [&] { ++waits; }), c.expected) << c.body;
    EXPECT_EQ(path, c.path) << c.body;
    if (c.expected == DesktopChoice::Chosen) {
      EXPECT_GT(waits, 3) << "the loop must turn while the chooser is up";
    }
  }
  TempFolder empty;
  PathScope scope(empty.Root().string());
  std::wstring path = L"unchanged";
  EXPECT_EQ(platform::AskDesktopForFile(SaveQuestion(), path, nullptr), DesktopChoice::Unavailable);
  EXPECT_EQ(path, L"unchanged");
}

}  // namespace
