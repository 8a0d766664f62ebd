#include "app/FileChooser.h"

#include <cstdlib>

#include "app/Language.h"
#include "platform/DesktopFileChooser.h"
#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/CFileDialog.h"

namespace {

std::wstring HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? platform::FromUtf8(home) : L"/";
}

}  // namespace

FileDialogTexts OwnDialogTexts(const FileQuestion& question, const std::function<std::wstring(int)>& text) {
  FileDialogTexts texts;
  texts.title = question.title;
  texts.accept = text(question.save ? 329 : 380);
  texts.cancel = text(381);
  texts.nameLabel = text(382);
  texts.replaceQuestion = text(383);
  texts.yes = text(23);
  texts.no = text(25);
  return texts;
}

bool AskWithOwnDialog(MWindow* owner, const FileQuestion& question, std::wstring& path) {
  FileDialogRequest request;
  request.mode = question.save ? CFileBrowser::Mode::Save : CFileBrowser::Mode::Open;
  request.pattern = question.pattern;
  request.folder = HomeFolder();
  request.name = question.name;
  request.texts = OwnDialogTexts(question, [](int id) { return GetLanguageString(kLanguageSection, id); });
  CFileDialog dialog(std::move(request));
  return dialog.Ask(owner, path);
}

bool AskForFile(MWindow* owner, const FileQuestion& question, std::wstring& path) {
  platform::DesktopFileQuestion desktop;
  desktop.save = question.save;
  desktop.title = question.title;
  desktop.filterName = question.filterName;
  desktop.pattern = question.pattern;
  desktop.folder = HomeFolder();
  desktop.name = question.name;
  desktop.parentWindow = owner ? static_cast<unsigned long>(owner->GetSafeHwnd()) : 0;
  // The program stays drawn while the desktop's chooser is up, but takes no
  // input: the chooser stands for a modal dialog.
  if (owner) owner->EnableWindow(0);
  const platform::DesktopChoice choice =
      platform::AskDesktopForFile(desktop, path, [] { platform::PumpMessages(10); });
  if (owner) {
    owner->EnableWindow(1);
    owner->SetFocus();
  }
  if (choice == platform::DesktopChoice::Chosen) return true;
  if (choice == platform::DesktopChoice::Cancelled) return false;
  return AskWithOwnDialog(owner, question, path);
}
