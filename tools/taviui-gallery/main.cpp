// taviui-gallery: shows every drawing helper in one window.
//   taviui-gallery                    opens the window until it is closed
//   taviui-gallery --screenshot FILE  writes what the window shows as PNG and exits
//   taviui-gallery --dialog [...]     the same for the toolkit dialog built through the factory
//   taviui-gallery --keyboard MODE [...]  the shipped keyboard picture in mode 100-104
//   taviui-gallery --keyfunc [...]    the key function list
//   taviui-gallery --controls [...]   the same for every control in each of its states
//   taviui-gallery --lists [--page N] [--open-menu] [--open-combo] [--open-rename] [...]
//                                     the lists, combo box, record list, menu and tab strip
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/UiLoop.h"
#include "platform/Window.h"
#include "tools/taviui-gallery/GalleryControls.h"
#include "tools/taviui-gallery/GalleryDialog.h"
#include "tools/taviui-gallery/GalleryKeyboard.h"
#include "tools/taviui-gallery/GalleryLists.h"
#include "tools/taviui-gallery/GalleryPage.h"
#include "tools/taviui-gallery/WindowPicture.h"

namespace {

class GalleryWindow : public platform::WindowHandler {
 public:
  explicit GalleryWindow(std::string screenshot) : m_screenshot(std::move(screenshot)) {}

  intptr_t OnWindowMessage(platform::Window& window, const platform::Message& m) override {
    switch (m.message) {
      case platform::WM_PAINT: {
        if (!m_page.IsValid()) {
          m_page = Canvas(gallery::kWidth, gallery::kHeight);
          gallery::DrawPage(m_page);
        }
        window.Present(m_page.Bits(), m_page.Stride(), m_page.Width(), m_page.Height(), window.GetUpdateRect());
        // The first paint comes before the window is mapped; the picture is
        // read from the screen once it shows.
        if (!m_screenshot.empty() && m_shown) {
          m_exitCode = gallery::SaveWindowPicture(window, m_screenshot) ? 0 : 1;
          window.PostMessage(platform::WM_CLOSE, 0, 0);
        }
        return 0;
      }
      case platform::WM_SHOWWINDOW:
        if (m.wParam) m_shown = true;
        return window.DefaultProc(m);
      case platform::WM_NCDESTROY:
        platform::PostQuitMessage(m_exitCode);
        return 0;
      default:
        return window.DefaultProc(m);
    }
  }

 private:
  std::string m_screenshot;
  bool m_shown = false;
  Canvas m_page;
  int m_exitCode = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string screenshot;
  bool dialog = false;
  bool controls = false;
  bool keyFunctions = false;
  int keyboardMode = 0;
  bool lists = false;
  gallery::ListsOptions listsOptions;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--dialog") == 0) {
      dialog = true;
    } else if (std::strcmp(argv[i], "--controls") == 0) {
      controls = true;
    } else if (std::strcmp(argv[i], "--keyboard") == 0 && i + 1 < argc) {
      keyboardMode = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--keyfunc") == 0) {
      keyFunctions = true;
    } else if (std::strcmp(argv[i], "--lists") == 0) {
      lists = true;
    } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
      listsOptions.page = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--open-menu") == 0) {
      listsOptions.openMenu = true;
    } else if (std::strcmp(argv[i], "--open-combo") == 0) {
      listsOptions.openCombo = true;
    } else if (std::strcmp(argv[i], "--open-rename") == 0) {
      listsOptions.openRename = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--dialog | --controls | --keyboard MODE | --keyfunc | --lists [--page N] "
                   "[--open-menu] [--open-combo] [--open-rename]] [--screenshot FILE]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!platform::OpenDisplay()) {
    std::fprintf(stderr, "taviui-gallery: cannot open the X display (is DISPLAY set?)\n");
    return 1;
  }
  if (dialog) return gallery::RunDialog(screenshot);
  if (controls) return gallery::RunControls(screenshot);
  if (keyboardMode) return gallery::RunKeyboard(keyboardMode, screenshot);
  if (keyFunctions) return gallery::RunKeyFunctions(screenshot);
  if (lists) {
    listsOptions.screenshot = screenshot;
    return gallery::RunLists(listsOptions);
  }
  GalleryWindow handler(screenshot);
  platform::Window window(&handler);
  platform::WindowCreateParams params;
  params.title = L"TaviUI gallery";
  params.style = platform::WS_POPUP | platform::WS_VISIBLE;
  params.rect = {0, 0, gallery::kWidth, gallery::kHeight};
  if (!window.Create(params)) {
    std::fprintf(stderr, "taviui-gallery: the window could not be created\n");
    return 1;
  }
  window.CenterWindow(nullptr);
  return platform::RunMessageLoop();
}
