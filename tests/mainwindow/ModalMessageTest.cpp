// A message box holds its window until it is answered: the import's report
// stays in front while the keyboard write the import queued runs and ends
// (the worker enables the window again when a write ends), a click on the
// page's buttons behind it does nothing, and Enter answers the box.
#include <filesystem>
#include <fstream>
#include <memory>

#include "MainWindowFixture.h"
#include "app/CUIMessageBox.h"
#include "app/pages/CustomKeyPage.h"
#include "model/VirtualKeys.h"
#include "platform/SyntheticInput.h"
#include "store/SettingsStore.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kCustomKeyTab = 1;

size_t ProfileCount() {
  std::vector<Profile> profiles;
  SettingsStore::Instance().DbListProfiles(profiles);
  return profiles.size();
}

}  // namespace

TEST_F(MainWindowTest, ImportReportHoldsTheWindowUntilAnswered) {
  KeyboardDlg& dialog = Start();
  dialog.SelectTabIndex(kCustomKeyTab);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kCustomKeyTab; }));
  PumpUntilIdle();
  CustomKeyPage& page = dialog.CustomKey();
  const std::filesystem::path file = m_temp.Path("Imported.xml");
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n"
         "<item fn_layer=\"0\" key_code=\"58\" macro_type=\"2\" macro_value=\"0\"/>\r\n</keyitems>\r\n</profile>\r\n";
  const size_t before = ProfileCount();

  // The write the import queued has ended once the worker is idle; work
  // posted now runs after the worker's own, which enables the window.
  auto writeEnded = std::make_shared<bool>(false);
  auto answered = std::make_shared<bool>(false);
  auto boxHadKeys = std::make_shared<bool>(false);
  const platform::Window* mainWindow = dialog.GetNativeWindow();
  Steps()
      .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle)
      .When("the import's write ended", [&dialog] { return dialog.IsTaskQueueEmpty() && !dialog.CurrentWaitDialog(); },
            [writeEnded, &dialog] {
              platform::PostToUi(dialog.GetSafeHwnd(), [writeEnded] { *writeEnded = true; });
            })
      .When("the worker's enable handled", [writeEnded] { return *writeEnded; })
      .Then([boxHadKeys, mainWindow] {
        *boxHadKeys = platform::HasKeyboardFocus(StepScript::Shown(CUIMessageBox::kWindowTitle)) &&
                      !mainWindow->IsEnabled();
      })
      .Click([&page, &dialog] {
        const CRect r = page.Control(CustomKeyId::Add)->GetRect();
        const CPoint p = dialog.ClientToScreen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return platform::Point{p.x, p.y};
      })
      .Key(VirtualKey::Return)
      .Then([answered] { *answered = true; });
  EXPECT_TRUE(page.ImportProfileFrom(file.wstring()));
  ASSERT_TRUE(PumpUntil([&] { return *answered && platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); }))
      << "Enter did not answer the box";
  EXPECT_TRUE(*boxHadKeys) << "the write's end gave the window back while its message box was up";
  PumpUntilIdle();
  EXPECT_EQ(ProfileCount(), before + 1) << "the click on Add behind the box added a profile";
}
