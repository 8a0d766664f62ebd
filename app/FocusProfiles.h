#pragma once
// The keyboard follows the program in front: on every change of the
// focused program the profile its rule names (or the default profile for
// all other programs) becomes current and is sent, as choosing it in the
// list does, without a wait dialog and without taking the focus.
//
// When it holds back:
//  - while Kestrel's own windows are in front (the user is editing);
//  - a profile chosen by hand holds until the focus next moves to
//    another program;
//  - without any rule or default profile nothing is followed at all.
// A program without a rule, when no default profile is set, brings back
// the profile that was current before a rule took over.
//
// Switches in a burst cost one write at most: the host sends only when no
// key write is waiting in the queue yet, and the waiting one reads the
// profile that is current when it runs, so the last switch wins.  A
// keyboard that is away gets the last one when it returns (the store notes
// the change of the current profile as owed).
//
// On GNOME and KDE Plasma the desktop itself reports the window in front
// (Kestrel's shell extension, its KWin script) through the bus.  Once the
// shell has reported, its word counts and the display server's watcher is
// no longer heard: on an X11 session both would speak, naming the program
// differently (a desktop file's id against a window class).
//
// Thread rules: UI thread, except the watcher's callback, which only posts.
#include <functional>
#include <memory>
#include <string>

#include "platform/FocusWatcher.h"

class SettingsStore;

// Through what the program in front is followed, for the rules dialog's
// "Following windows through: …".
enum class FocusFeed { None, X11, Wlroots, KWinScript, GnomeExtension };

class FocusProfiles {
 public:
  struct Host {
    // Runs work on the UI thread; safe from any thread.
    std::function<void(std::function<void()>)> postToUi;
    std::function<int()> currentProfile;
    // Makes `profile` current and sends it, as the profile list does.
    std::function<void(int profile)> selectProfile;
    // The active profile or its reason changed, or the feed the program
    // in front comes through: the window and the tray show it.
    std::function<void()> showReason;
  };
  using WatcherFactory =
      std::function<std::unique_ptr<platform::FocusWatcher>(platform::FocusWatcher::Callback callback)>;

  // `factory` empty: platform::MakeFocusWatcher.
  FocusProfiles(SettingsStore& store, Host host, WatcherFactory factory = {});
  ~FocusProfiles();
  FocusProfiles(const FocusProfiles&) = delete;
  FocusProfiles& operator=(const FocusProfiles&) = delete;

  // Starts watching.  Before it (and after Stop) nothing switches.
  void Start();
  void Stop();

  // A change of the program in front (the watcher's, on the UI thread).
  void OnFocusChange(const platform::FocusChange& change);
  // The desktop's shell (its KWin script or shell extension, `feed`)
  // reports the program whose window came to the front.  An id equal to
  // this program's own (any case) is Kestrel itself.
  void OnShellReport(FocusFeed feed, const std::wstring& applicationId);
  // The feed the program in front comes through now.
  FocusFeed Feed() const;
  // The user chose `profile` in the list (or through the bus).
  void OnManualChoice(int profile);
  // The rules were edited: the program in front is looked at again.
  void OnRulesChanged();
  // Another program (kestrelctl) changed the store: changed rules apply at
  // once; a profile it made current counts as chosen by hand.
  void OnStoreReloaded();

  // Why the current profile is current, for "Profile 2 — for Firefox":
  // the program whose rule chose it, or empty.
  std::wstring ActiveApplication() const { return m_reasonApplication; }
  bool ChosenByDefault() const { return m_reason == Reason::Default; }

  // Null before Start.
  const platform::FocusWatcher* Watcher() const { return m_watcher.get(); }
  bool Available() const { return m_watcher && m_watcher->Available(); }
  // The program in front now (not Kestrel), as last reported.
  const std::wstring& FrontApplication() const { return m_front; }

 private:
  enum class Reason { None, Rule, Default, Restored, Manual };
  void Apply();
  void Switch(int profile, Reason reason, const std::wstring& application);
  // The rules and the default as one text, to see whether they changed.
  std::wstring RulesSignature();

  SettingsStore& m_store;
  Host m_host;
  WatcherFactory m_factory;
  std::unique_ptr<platform::FocusWatcher> m_watcher;
  // Shared with the watcher's posted work, which may still be queued when
  // this object goes: it then finds the flag false and does nothing.
  std::shared_ptr<bool> m_alive;

  // Set once the desktop's shell reports; the watcher is not heard then.
  FocusFeed m_shellFeed = FocusFeed::None;
  std::wstring m_front;
  bool m_frontKnown = false;
  bool m_ownInFront = false;
  // The profile that was current before a rule or the default took over.
  int m_ownChoice = 0;
  Reason m_reason = Reason::None;
  std::wstring m_reasonApplication;
  std::wstring m_rulesSeen;
  // The profile this object last made current or heard chosen; 0 unknown.
  int m_lastCurrent = 0;
};
