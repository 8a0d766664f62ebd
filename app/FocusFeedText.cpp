#include "app/FocusFeedText.h"

#include "app/Language.h"
#include "app/ShellExtension.h"
#include "platform/TextConvert.h"

namespace {

constexpr int kFollowingThroughText = 1800;
constexpr int kKWinScriptText = 1801;
constexpr int kShellExtensionText = 1802;
constexpr int kX11Text = 1803;
constexpr int kWlrootsText = 1804;
constexpr int kNoFeedText = 1805;
constexpr int kEnableExtensionText = 1806;

int FeedText(FocusFeed feed) {
  switch (feed) {
    case FocusFeed::KWinScript:
      return kKWinScriptText;
    case FocusFeed::GnomeExtension:
      return kShellExtensionText;
    case FocusFeed::X11:
      return kX11Text;
    case FocusFeed::Wlroots:
      return kWlrootsText;
    case FocusFeed::None:
      break;
  }
  return kNoFeedText;
}

std::wstring Filled(int id, const std::wstring& value) {
  std::wstring text = GetLanguageString(kLanguageSection, id);
  if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

std::wstring FollowingThroughText(FocusFeed feed) {
  return Filled(kFollowingThroughText, GetLanguageString(kLanguageSection, FeedText(feed)));
}

std::wstring ShellExtensionHint(FocusFeed feed) {
  if (feed == FocusFeed::GnomeExtension || !OnGnomeDesktop() || !ShellExtensionInstalled()) return {};
  return Filled(kEnableExtensionText, platform::FromUtf8(ShellExtensionEnableCommand()));
}
