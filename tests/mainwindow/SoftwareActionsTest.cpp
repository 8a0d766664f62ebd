// The software actions a key can carry, made with kestrelctl and run by the
// window's message 1092: a typed text reaches another program's window by
// a paste and the clipboard holds its old content afterwards; addresses
// and programs go to the desktop's opener (a stub on PATH); a profile
// switch changes the shown profile only.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "MainWindowFixture.h"
#include "app/AppMessages.h"
#include "app/SoftwareActions.h"
#include "model/OutsideMessages.h"
#include "platform/Clipboard.h"
#include "store/SettingsStore.h"

// Last: the X headers define names (None, Bool) that other headers use.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

int RunCtl(const std::string& arguments) {
  const std::string command = std::string("'") + KESTRELCTL + "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
}

// Another program's window on its own X connection: it has the keyboard
// focus, and on Ctrl+V it asks the clipboard's owner for UTF-8 text, as
// any editor does.  Its events are handled by Poll(), which the tests call
// while they pump the window's loop (which serves our side of the paste).
class PasteTarget {
 public:
  PasteTarget() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return;
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 50, 50, 200, 80, 0, 0, 0xFFFFFF);
    XSelectInput(m_display, m_window, KeyPressMask | StructureNotifyMask);
    XMapRaised(m_display, m_window);
    XEvent event;
    do {
      XNextEvent(m_display, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
  }
  ~PasteTarget() {
    if (m_display) XCloseDisplay(m_display);
  }
  bool Ok() const { return m_display != nullptr; }

  // Asks for the clipboard's text; the answer lands in Received().
  void RequestClipboard() {
    XConvertSelection(m_display, Intern("CLIPBOARD"), Intern("UTF8_STRING"), Intern("PASTE_TARGET"), m_window, CurrentTime);
    XFlush(m_display);
  }

  void Poll() {
    while (XPending(m_display)) {
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.type == KeyPress) {
        const KeySym sym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
        if (sym == XK_v && (event.xkey.state & ControlMask)) {
          ++m_pasteKeys;
          RequestClipboard();
        }
      } else if (event.type == SelectionNotify) {
        ++m_answers;
        m_received.clear();
        if (event.xselection.property == None) continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, m_window, Intern("PASTE_TARGET"), 0, 65536, True, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        m_received.assign(data ? reinterpret_cast<const char*>(data) : "", data ? count : 0);
        if (data) XFree(data);
      }
    }
  }

  bool KeyIsDown(KeySym sym) {
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    return (keys[code / 8] >> (code % 8)) & 1;
  }

  int PasteKeys() const { return m_pasteKeys; }
  int Answers() const { return m_answers; }
  const std::string& Received() const { return m_received; }

 private:
  ::Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

  Display* m_display = nullptr;
  ::Window m_window = 0;
  int m_pasteKeys = 0;
  int m_answers = 0;
  std::string m_received;
};

// A clipboard owned by another program (xclip, in the foreground).
class ClipboardOwner {
 public:
  explicit ClipboardOwner(const std::string& text, const std::string& folder) {
    const std::string file = folder + "/clip.txt";
    std::ofstream(file) << text;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("xclip"), const_cast<char*>("-quiet"), const_cast<char*>("-selection"),
                    const_cast<char*>("clipboard"), const_cast<char*>("-i"), nullptr};
    if (posix_spawnp(&m_pid, "xclip", &actions, nullptr, argv, environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ClipboardOwner() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  bool Ok() const { return m_pid > 0; }

 private:
  pid_t m_pid = 0;
};

}  // namespace

class SoftwareActionTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directories(m_temp.Path("bin"));
    // The desktop's opener, as a stub that writes down what it was given.
    WriteScript(m_temp.Path("bin") + "/xdg-open", "printf '%s' \"$1\" > '" + Opened() + "'");
  }

  std::string Opened() { return m_temp.Path("opened.txt"); }

  // The action made by `kestrelctl keys action KEY ...`: its id, read back
  // from the key's assignment.
  int MakeAction(const std::string& key, int keyCode, const std::string& kind, const std::string& value) {
    EXPECT_EQ(RunCtl("keys action " + key + " " + kind + " '" + value + "'"), 0);
    std::vector<KeyAssignment> assignments;
    m_dialog->Store().DbListKeyAssignments(m_dialog->Store().DbGetCurrentProfile(), 0, assignments);
    for (const auto& a : assignments) {
      if (a.key_code == keyCode) return a.macro_value;
    }
    return 0;
  }

  void Send1092(int action) {
    EXPECT_EQ(m_dialog->OnWindowMessage(OutsideMessage::SoftwareAction, static_cast<unsigned>(action), 0), 1);
  }

  ScopedEnv m_path{"PATH", m_temp.Path("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
};

TEST_F(SoftwareActionTest, TypedTextIsPastedIntoAnotherWindowAndTheClipboardGetsItsContentBack) {
  KeyboardDlg& dialog = Start();
  ClipboardOwner owner("old content", m_temp.Path(""));
  ASSERT_TRUE(owner.Ok());
  PasteTarget target;
  ASSERT_TRUE(target.Ok());
  // xclip has taken the clipboard once it answers with its text; each
  // other answer asks again.
  int asked = -1;
  PumpUntil([&] {
    target.Poll();
    if (target.Received() == "old content") return true;
    if (target.Answers() != asked) {
      asked = target.Answers();
      target.RequestClipboard();
    }
    return false;
  });
  ASSERT_EQ(target.Received(), "old content");
  const int answersBefore = target.Answers();

  const int action = MakeAction("A", 0x04, "type", "Merhaba dünya");
  ASSERT_GT(action, 0);
  Send1092(action);
  EXPECT_TRUE(PumpUntil([&] {
    target.Poll();
    return target.Answers() > answersBefore;
  }));
  EXPECT_EQ(target.PasteKeys(), 1);
  EXPECT_EQ(target.Received(), "Merhaba dünya");
  EXPECT_FALSE(target.KeyIsDown(XK_Control_L));
  EXPECT_FALSE(target.KeyIsDown(XK_v));

  // The old content is back once the paste was served.
  EXPECT_TRUE(PumpUntil([&] { return !dialog.Actions().RestorePending(); }));
  const int answersAfterPaste = target.Answers();
  target.RequestClipboard();
  EXPECT_TRUE(PumpUntil([&] {
    target.Poll();
    return target.Answers() > answersAfterPaste;
  }));
  EXPECT_EQ(target.Received(), "old content");
  EXPECT_EQ(target.PasteKeys(), 1);
}

TEST_F(SoftwareActionTest, AnEmptyClipboardIsLeftEmptyAfterATypedText) {
  KeyboardDlg& dialog = Start();
  // An earlier test may have left this program holding the clipboard.
  platform::ReleaseClipboard();
  PasteTarget target;
  ASSERT_TRUE(target.Ok());
  target.RequestClipboard();
  ASSERT_TRUE(PumpUntil([&] {
    target.Poll();
    return target.Answers() == 1;
  }));
  ASSERT_EQ(target.Received(), "");
  const int action = MakeAction("B", 0x05, "type", "x");
  ASSERT_GT(action, 0);
  Send1092(action);
  ASSERT_TRUE(PumpUntil([&] {
    target.Poll();
    return target.Received() == "x";
  })) << target.PasteKeys() << " " << target.Answers() << " " << target.Received();
  ASSERT_TRUE(PumpUntil([&] { return !dialog.Actions().RestorePending(); }));
  const int answers = target.Answers();
  target.RequestClipboard();
  ASSERT_TRUE(PumpUntil([&] {
    target.Poll();
    return target.Answers() > answers;
  }));
  // Nobody owns the clipboard: the request gets no text.
  EXPECT_EQ(target.Received(), "");
}

TEST_F(SoftwareActionTest, AddressesAndProgramsGoToTheDesktop) {
  Start();
  struct Case {
    const char* kind;
    std::string value;
    std::string opened;
  };
  const std::string program = m_temp.Path("bin") + "/tool";
  WriteScript(program, "printf 'started' > '" + Opened() + "'");
  const Case cases[] = {
      {"url", "example.com/a b", "www.example.com/a b"},
      {"url", "https://www.example.org/x", "https://www.example.org/x"},
      {"url", "http://wiki.example.net/www.html", "http://wiki.example.net/www.html"},
      // An address that names its scheme is opened as it is, "www." or not.
      {"url", "mailto:someone@example.org", "mailto:someone@example.org"},
      {"url", "https://example.org/x", "https://example.org/x"},
      {"run", program, "started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::filesystem::remove(Opened());
    Send1092(MakeAction("C", 0x06, c.kind, c.value));
    EXPECT_TRUE(PumpUntil([&] { return ReadFile(Opened()) == c.opened; }));
    EXPECT_EQ(ReadFile(Opened()), c.opened);
  }
}

TEST_F(SoftwareActionTest, ProfileSwitchChangesOnlyTheShownProfile) {
  KeyboardDlg& dialog = Start();
  const int stored = dialog.Store().DbGetCurrentProfile();
  std::vector<Profile> profiles;
  dialog.Store().DbListProfiles(profiles);
  ASSERT_GE(profiles.size(), 2u);
  const int other = profiles[0].profile == stored ? profiles[1].profile : profiles[0].profile;
  Send1092(MakeAction("D", 0x07, "profile", std::to_string(other)));
  EXPECT_EQ(dialog.GetCurrentProfile(), other);
  EXPECT_EQ(dialog.Store().DbGetCurrentProfile(), stored);
  // A parameter that is no number shows profile 0; an unknown action does
  // nothing.
  const int bad = dialog.Store().DbAddKeyOtherData(L"", L"abc", 11);
  Send1092(bad);
  EXPECT_EQ(dialog.GetCurrentProfile(), 0);
  Send1092(bad + 100);
  EXPECT_EQ(dialog.GetCurrentProfile(), 0);
}

TEST_F(SoftwareActionTest, KestrelctlRefusesWhatIsNoAction) {
  Start();
  EXPECT_EQ(RunCtl("keys action A launch /bin/true"), 1);
  EXPECT_EQ(RunCtl("keys action A profile 9999"), 2);
  // The Fn key (0xAF) takes no assignment; a bare number would be a key name.
  EXPECT_EQ(RunCtl("keys action 0xAF url example.com"), 4);
}
