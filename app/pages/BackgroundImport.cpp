#include "app/pages/BackgroundImport.h"

#include <atomic>
#include <memory>
#include <thread>

#include "app/KeyboardDlg.h"
#include "app/WaitDlg.h"

namespace {

struct ImportState {
  std::atomic<bool> finished{false};
  // UI thread only: while true, the wait dialog on screen is this import's.
  bool waiting = false;
};

}  // namespace

void RunWithWaitDialog(KeyboardDlg& owner, std::function<void()> work) {
  auto state = std::make_shared<ImportState>();
  std::thread worker([&owner, state, work = std::move(work)] {
    work();
    state->finished = true;
    owner.PostToUi([&owner, state] {
      // Posted work that comes late (the dialog could not be shown) must
      // not close a dialog that belongs to a keyboard write.
      if (!state->waiting) return;
      if (WaitDlg* dialog = owner.CurrentWaitDialog()) dialog->DoOK();
    });
  });
  state->waiting = true;
  // The dialog's own loop runs the posted end; should something else close
  // the dialog first (a keyboard write that ends), it is shown again.
  while (!state->finished) owner.ShowWaitDialog();
  state->waiting = false;
  worker.join();
}
