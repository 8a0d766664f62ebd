#include "app/pages/BackgroundImport.h"

#include <atomic>
#include <memory>
#include <thread>

#include "app/pages/PageHost.h"
#include "platform/UiLoop.h"
#include "toolkit/core/MDialog.h"

namespace {

struct ImportState {
  std::atomic<bool> finished{false};
  // UI thread only: while true, the wait dialog on screen is this import's.
  bool waiting = false;
};

}  // namespace

void RunWithWaitDialog(PageHost& host, std::function<void()> work) {
  auto state = std::make_shared<ImportState>();
  const platform::WindowHandle window = host.Window().GetSafeHwnd();
  std::thread worker([&host, window, state, work = std::move(work)] {
    work();
    state->finished = true;
    platform::PostToUi(window, [&host, state] {
      // Posted work that comes late (the dialog could not be shown) must
      // not close a dialog that belongs to a keyboard write.
      if (!state->waiting) return;
      host.CloseWaitDialog();
    });
  });
  state->waiting = true;
  // The dialog's own loop runs the posted end; should something else close
  // the dialog first (a keyboard write that ends), it is shown again.
  while (!state->finished) host.ShowWaitDialog();
  state->waiting = false;
  worker.join();
}
