// A user who cannot see the screen runs the program with a screen reader:
// a client nobody here wrote (pyatspi) finds the window on the desktop's
// accessibility bus and works it without pointer or keys, and what it does
// reaches the keyboard.
#include "AcceptanceTest.h"
#include "AccessibilityDesktop.h"

namespace {
constexpr char kProgram[] = "Kestrel";
}  // namespace

class AccessibilityJourney : public AcceptanceTest {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (IsSkipped()) return;
    const std::string missing = AccessibilityDesktop::Missing();
    ASSERT_TRUE(missing.empty()) << "the accessibility journey needs " << missing;
    ASSERT_TRUE(m_desktop.Start(Path("logs/a11y"))) << "the accessibility bus did not start";
    for (const auto& [name, value] : m_desktop.Environment()) m_extraEnvironment[name] = value;
  }

  AccessibilityDesktop::ClientResult Ask(const std::vector<std::string>& arguments) {
    return m_desktop.Client(kProgram, arguments);
  }

  AccessibilityDesktop m_desktop;
};

TEST_F(AccessibilityJourney, ScreenReaderReadsTheWindow) {
  ASSERT_TRUE(m_desktop.SetEnabled(true));
  ASSERT_TRUE(StartProgram());
  const auto tree = Ask({"tree"});
  std::printf("%s\n", tree.output.c_str());
  ASSERT_EQ(tree.exitCode, 0) << tree.output;
}
