#include <sys/prctl.h>

#include "RecordingFixture.h"

namespace {

PrivateDisplay* g_display = nullptr;

class PrivateDisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Programs started by a killed helper come back to this process, which
    // reaps them (process 1 here does not).
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_display = std::make_unique<PrivateDisplay>();
    if (m_display->Start()) g_display = m_display.get();
  }
  void TearDown() override {
    g_display = nullptr;
    m_display.reset();
  }

 private:
  std::unique_ptr<PrivateDisplay> m_display;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

}  // namespace

PrivateDisplay* RecorderTestDisplay() { return g_display; }
